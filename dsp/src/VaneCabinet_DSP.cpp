#include "dsp/src/VaneCabinet_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace QZ::DSP {

namespace {

const char* const kCabTypeTexts[VaneCabinet::kNumCabTypes] = {
    "1x12 TWEED ALNICO", "1x12 CUSTOM",      "2x12 TWEED BLUE",  "2x12 TWEED GREEN", "2x12 TWEED CERAM",
    "2x12 BRIT 60s",     "2x12 CHIEF V-30",  "2x12 CUSTOM",      "2x12 JAZZ",        "4x10 TWEED ALNICO",
    "4x12 UK 60s TALL",  "4x12 UK 60s",      "4x12 UK 80s",      "4x12 UK 70s",      "4x12 VEZAVADEZ",
    "1x15 BASS-PRO",     "1x15 BASS-WR",     "4x10 BASS-PRO",    "4x10 BASS-WR",     "8x10 BASS-PRO",
    "8x10 BASS-WR",      "ROTATOR HORN CLS", "ROTATOR HORN OPN", "ROTATOR BASS CLS", "ROTATOR BASS OPN",
    "D.I.-BOX"};

const char* const kMicTexts[VaneCabinet::kNumMics] = {"DYNAMIC 57", "DYNAMIC 421", "DYNAMIC 609",
                                                         "CONDENSER 87", "TUBE CONDENS."};

const char* const kMicPosTexts[VaneCabinet::kNumMicPositions] = {"ON AXIS", "OFF AXIS", "EDGE", "FAR",
                                                                    "Back/Horn"};

// 1 / pi as the warp constant takes it.
constexpr float kCabinetOneOverPi = 0.318309873f;

// Ramps of gains, shelves and delays: 50 ms; increments whose square is below
// 1e-25 land at once.
constexpr double kCabSmoothSeconds = 0.05;
constexpr double kCabSmoothSnapBelow = 1e-25;

// Longest distance: 15 ms.
constexpr float kCabMaxDistanceSeconds = 0.015f;

// Room: tap times 0.015 x 1.17^k, even k to line A, odd k to line B; tap
// weights the powers of -1 / 1.17^2; 0.16 of all taps fed back into both
// lines; the sends pass a one-pole high-pass at note 60 and a one-pole
// low-pass at note 85 on their way in.
constexpr float kTapSecondsA[4] = {0.015f, 0.0205335f, 0.0281083f, 0.03847745f};
constexpr float kTapSecondsB[4] = {0.01755f, 0.02402419f, 0.03288671f, 0.04501862f};
constexpr float kCabTapWeights[4] = {1.0f, -0.7305136f, 0.5336501f, -0.3898386f};
constexpr float kCabRoomFeedback = 0.16f;
constexpr float kRoomHighPassIndex = 1681.8815918f; // 261.6256 Hz
constexpr float kRoomLowPassIndex = 1806.8815918f;  // 1108.7306 Hz

// Shelf corners: 349.23 Hz (bass) and 1975.5 Hz (treble).
constexpr double kBassCorner = 349.2300109863281;
constexpr double kTrebleCorner = 1975.5;

// Request bits.
constexpr int kCabSlotOn = 0;        // + slot
constexpr int kCabSlotFilter = 8;    // + slot
constexpr int kCabSlotShelf = 16;    // + slot
constexpr int kCabSlotDistance = 24; // + slot
constexpr uint32_t kCabRequestAmp = 1u << 0;
constexpr uint32_t kCabRequestRoom = 1u << 1;
constexpr uint32_t kCabRequestResume = 1u << 2;
constexpr uint32_t kCabRequestRate = 1u << 3;
constexpr uint32_t kCabRequestMeterReset = 1u << 4;

// The smallest power of two above `samples`, at least `samples` + 2 (the
// interpolation sample past the longest delay), at most `capacity`.
int32_t cabinetRingSize(double samples, int32_t capacity)
{
    int32_t size = 1;
    while (size < capacity && (size <= samples || size < samples + 2.0))
        size <<= 1;
    return size;
}

// Broadcast of lane l.
template <int L>
Vec4 cabinetLane(Vec4 v)
{
    return _mm_shuffle_ps(v.get(), v.get(), _MM_SHUFFLE(L, L, L, L));
}

struct tCabinetRoot {
    float re;
    float im;
    bool operator==(const tCabinetRoot& o) const { return re == o.re && im == o.im; }
};


// Real part of (c - z1)(c - z2) / ((c - p1)(c - p2)) for any roots; with one
// pair only, z2 and p2 are passed as c + 1 so that they contribute -1 / -1.
double cabinetGainFactor(const tCabinetRoot& z1, const tCabinetRoot& z2, const tCabinetRoot& p1, const tCabinetRoot& p2, double c, int order)
{
    auto term = [c](const tCabinetRoot& r, double& re, double& im) {
        re = c - r.re;
        im = -static_cast<double>(r.im);
    };
    double nr, ni, dr, di;
    term(z1, nr, ni);
    term(p1, dr, di);
    if (order == 2) {
        double ar, ai, br, bi;
        term(z2, ar, ai);
        term(p2, br, bi);
        const double n2r = nr * ar - ni * ai;
        const double n2i = nr * ai + ni * ar;
        const double d2r = dr * br - di * bi;
        const double d2i = dr * bi + di * br;
        nr = n2r;
        ni = n2i;
        dr = d2r;
        di = d2i;
    }
    const double d = dr * dr + di * di;
    return (nr * dr + ni * di) / d;
}

int clampCabinetIndex(int value, int last) { return std::clamp(value, 0, last); }

// The text of a table entry given as a whole number (NaN reads as entry 0);
// the empty text outside the table.
void cabinetTableText(std::string& text, const char* const* table, int count, float index)
{
    text.clear();
    if (index != index)
        index = 0.0f;
    if (index >= 0.0f && index < static_cast<float>(count))
        text.append(table[static_cast<int>(index)]);
}

} // namespace

int VaneCabinet::getFilterRow(int type, int mic, int pos)
{
    type = clampCabinetIndex(type, kNumCabTypes - 1);
    mic = clampCabinetIndex(mic, kNumMics - 1);
    pos = clampCabinetIndex(pos, kNumMicPositions - 1);
    return s_CabFilterMap[type * kNumMics * kNumMicPositions + mic * kNumMicPositions + pos];
}

const float* VaneCabinet::getImpedanceRow(int type)
{
    return s_CabImpedancePZ + clampCabinetIndex(type, kNumCabTypes - 1) * kImpedanceFloats;
}

float VaneCabinet::getSignedRowGain(int row, int type, int mic)
{
    float gain = s_CabFilterPZ[row * kFloatsPerRow + kFloatsPerRow - 1];
    if (type <= 14 && type != 8 && mic == 4)
        gain = -gain;
    if (type == 9)
        gain = -gain;
    if (type >= 21 && type <= 24)
        gain = -gain;
    return gain;
}

void VaneCabinet::convertPZ2ab(const float* section, float warp, float& b1, float& b2, float& negA1,
                               float& negA2, float& gain)
{
    tCabinetRoot z1{section[0], section[1]};
    tCabinetRoot z2{section[2], section[3]};
    tCabinetRoot p1{section[4], section[5]};
    tCabinetRoot p2{section[6], section[7]};

    // Cancellation of equal zeros and poles, compared exactly.
    int order = 2;
    if (z2 == p2) {
        order = 1;
    } else if (z1 == p2) {
        z1 = z2;
        order = 1;
    } else if (z2 == p1) {
        p1 = p2;
        order = 1;
    }
    if (z1 == p1) {
        if (order == 2) {
            z1 = z2;
            p1 = p2;
        }
        --order;
    }
    b1 = b2 = negA1 = negA2 = 0.0f;
    if (order == 0)
        return;

    // Every pole keeps at least the damping warp x 0.0003 hertz left of the
    // axis (the origin itself stays).
    const float damping = static_cast<float>(static_cast<double>(warp) * 0.0003);
    for (tCabinetRoot* p : {&p1, &p2}) {
        if (p->re == 0.0f && p->im == 0.0f)
            continue;
        p->re = -std::fabs(p->re);
        if (-p->re < damping)
            p->re = -damping;
    }

    float z1r, z1i, p1r, p1i;
    Biquad::bilinearRoot(warp, z1.re, z1.im, z1r, z1i);
    Biquad::bilinearRoot(warp, p1.re, p1.im, p1r, p1i);
    if (order == 1) {
        b1 = -z1r;
        negA1 = p1r;
    } else {
        float z2r, z2i, p2r, p2i;
        Biquad::bilinearRoot(warp, z2.re, z2.im, z2r, z2i);
        Biquad::bilinearRoot(warp, p2.re, p2.im, p2r, p2i);
        b1 = -(z1r + z2r);
        b2 = z1r * z2r - z1i * z2i;
        negA1 = p1r + p2r;
        negA2 = -(p1r * p2r - p1i * p2i);
    }
    gain = static_cast<float>(gain * cabinetGainFactor(z1, z2, p1, p2, warp, order));
}

float VaneCabinet::sizeFromNormed(float x)
{
    return ExpTable::getGainFromDB(6.1960783f * x - 3.0980392f);
}

const char* VaneCabinet::getCabTypeName(int type)
{
    return kCabTypeTexts[clampCabinetIndex(type, kNumCabTypes - 1)];
}

void VaneCabinet::getCabTypeString(float value, std::string& text)
{
    cabinetTableText(text, kCabTypeTexts, kNumCabTypes, std::floor(25.0f * value + 0.5f)); // the nearest
}

void VaneCabinet::getMicTypeString(float value, std::string& text)
{
    cabinetTableText(text, kMicTexts, kNumMics, std::trunc(4.0f * value));
}

void VaneCabinet::getMicPosString(float value, std::string& text)
{
    cabinetTableText(text, kMicPosTexts, kNumMicPositions, std::trunc(4.0f * value));
}

void VaneCabinet::getVolumeString(float value, std::string& text) { formatNumber(text, "%+5.1fdB", 40.0f * value - 20.0f); }

void VaneCabinet::getMasterVolumeString(float value, std::string& text)
{
    formatNumber(text, "%+5.1fdB", 30.0f * value - 30.0f);
}

void VaneCabinet::getEQString(float value, std::string& text) { formatNumber(text, "%+5.1fdB", 30.0f * value - 15.0f); }

void VaneCabinet::getDistanceString(float value, std::string& text)
{
    formatNumber(text, "%4.2f m", 5.0f * value * value);
}

void VaneCabinet::getSizeString(float value, std::string& text)
{
    formatNumber(text, "%+4.1f%%", (sizeFromNormed(value) - 1.0f) * 100.0f);
}

} // namespace QZ::DSP

namespace QZ::DSP {

// --- Words and requests ------------------------------------------------------

template <class T>
void VaneCabinet::storeWord(T& word, T value)
{
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

template <class T>
T VaneCabinet::loadWord(const T& word)
{
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

void VaneCabinet::request(uint32_t& bits, uint32_t bit)
{
    std::atomic_ref<uint32_t>(bits).fetch_or(bit, std::memory_order_release);
}

// --- Lifecycle -----------------------------------------------------------------

bool VaneCabinet::init()
{
    for (tSlotWords& w : m_aWords)
        w = tSlotWords{0, 0, 0, 0, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 1.0f};
    m_fMasterGainWord = 0.0f;
    m_fRateWord = 0.0f;
    m_iPeriodWord = 0;
    m_pStorageWord = nullptr;
    m_uSlotRequests = 0;
    m_uKernelRequests = 0;
    m_iLearnMeasuring = 0;

    m_fRate = 0.0f;
    m_iPeriod = 0;
    m_fMinDelay = 0.0f;
    m_fMasterGain = 0.0f;
    m_iActiveCount = 0;
    for (tSlotState& slot : m_aSlots)
        slot = tSlotState{false, false, -1, -1, 1.0f, 0.0f, 0.0f, 1.0f, 0};
    m_aRamp.clear();
    m_aInputLine.attach(nullptr, 0);
    m_aRoomLineA.attach(nullptr, 0);
    m_aRoomLineB.attach(nullptr, 0);
    m_bRoomActive = false;
    m_bRoomWanted = false;
    std::fill(std::begin(m_aTapsA), std::end(m_aTapsA), 0);
    std::fill(std::begin(m_aTapsB), std::end(m_aTapsB), 0);
    m_fLearnPeak = 0.0f;
    m_fRawPeak = 0.0f;
    m_fMasterShadow = 0.0f;
    m_fShadowIncrement = 0.0f;
    std::copy(std::begin(kCabTapWeights), std::end(kCabTapWeights), m_fWeightsA);
    std::copy(std::begin(kCabTapWeights), std::end(kCabTapWeights), m_fWeightsB);
    m_vRoomFeedback = Vec4(0.0f, kCabRoomFeedback, 0.0f, kCabRoomFeedback);
    m_vRoomK1 = Vec4::zero();
    m_vRoomK2 = Vec4::zero();
    std::fill(std::begin(m_fOutputPeak), std::end(m_fOutputPeak), 0.0f);
    std::memset(static_cast<void*>(m_aVoices), 0, sizeof m_aVoices);
    m_vRoomState1 = m_vRoomState2 = Vec4::zero();
    return EffectBase::init();
}

void VaneCabinet::resume()
{
    request(m_uKernelRequests, kCabRequestResume);
    EffectBase::resume();
}

void VaneCabinet::setStorage(float* storage)
{
    storeWord(m_pStorageWord, storage);
    request(m_uKernelRequests, kCabRequestRate);
}

void VaneCabinet::updateRateDependantValues()
{
    storeWord(m_fRateWord, m_fSampleRate);
    storeWord(m_iPeriodWord, m_iControlPeriod);
    request(m_uKernelRequests, kCabRequestRate);
}

// --- Setters -------------------------------------------------------------------

// Stores a slot's word and raises its requests: the slot's own request bit
// (kCabSlotOn, kCabSlotFilter, ... + slot; none for -1) and kernel-wide ones.
// With onlyOnChange nothing happens when the word holds the value already.
template <class T>
void VaneCabinet::setSlotWord(int slot, T tSlotWords::*field, T value, int slotRequest, uint32_t kernelRequests,
                              bool onlyOnChange)
{
    if (!validSlot(slot))
        return;
    T& word = m_aWords[slot].*field;
    if (onlyOnChange && loadWord(word) == value)
        return;
    storeWord(word, value);
    if (slotRequest >= 0)
        request(m_uSlotRequests, 1u << (slotRequest + slot));
    if (kernelRequests != 0)
        request(m_uKernelRequests, kernelRequests);
}

void VaneCabinet::setParamCabType(int slot, int type)
{
    setSlotWord(slot, &tSlotWords::type, std::clamp(type, 0, kNumCabTypes - 1), kCabSlotFilter, 0, true);
}

void VaneCabinet::setParamMicType(int slot, int mic)
{
    setSlotWord(slot, &tSlotWords::mic, std::clamp(mic, 0, kNumMics - 1), kCabSlotFilter, 0, true);
}

void VaneCabinet::setParamMicPos(int slot, int pos)
{
    setSlotWord(slot, &tSlotWords::pos, std::clamp(pos, 0, kNumMicPositions - 1), kCabSlotFilter, 0, true);
}

void VaneCabinet::setParamSize(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::size, sizeFromNormed(Sanitize::sample(x)), kCabSlotFilter, 0, true);
}

void VaneCabinet::setParamDistance(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::distance, std::clamp(Sanitize::sample(x), 0.0f, 1.0f), kCabSlotDistance, 0);
}

void VaneCabinet::setParamRoom(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::room, std::clamp(Sanitize::sample(x), 0.0f, 1.0f), -1,
                kCabRequestRoom | kCabRequestAmp);
}

void VaneCabinet::setParamPan(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::pan, std::clamp(Sanitize::sample(x), 0.0f, 1.0f), -1, kCabRequestAmp);
}

void VaneCabinet::setParamPhase(int slot, bool inverted)
{
    setSlotWord(slot, &tSlotWords::phase, inverted ? -1.0f : 1.0f, -1, kCabRequestAmp);
}

void VaneCabinet::setParamVolume(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::volume, ExpTable::getGainFromDB(40.0f * Sanitize::sample(x) - 20.0f), -1,
                kCabRequestAmp);
}

void VaneCabinet::setParamBass(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::bass, ExpTable::getGainFromDB(30.0f * Sanitize::sample(x) - 15.0f), kCabSlotShelf, 0);
}

void VaneCabinet::setParamTreble(int slot, float x)
{
    setSlotWord(slot, &tSlotWords::treble, ExpTable::getGainFromDB(30.0f * Sanitize::sample(x) - 15.0f), kCabSlotShelf,
                0);
}

void VaneCabinet::setParamCabOn(int slot, bool on)
{
    setSlotWord(slot, &tSlotWords::on, on ? 1 : 0, kCabSlotOn, 0);
}

void VaneCabinet::setParamMasterVolume(float x)
{
    storeWord(m_fMasterGainWord, ExpTable::getGainFromDB(30.0f * Sanitize::sample(x) - 30.0f));
    request(m_uKernelRequests, kCabRequestAmp);
}

int VaneCabinet::getCabType(int slot) const { return validSlot(slot) ? loadWord(m_aWords[slot].type) : 0; }

bool VaneCabinet::isSlotSwitchedOn(int slot) const
{
    return validSlot(slot) && loadWord(m_aWords[slot].on) != 0;
}

int VaneCabinet::getSelectedRow(int slot) const { return validSlot(slot) ? m_aSlots[slot].selectedRow : -1; }

float VaneCabinet::getFilterGain(int slot) const { return validSlot(slot) ? m_aSlots[slot].filterGain : 0.0f; }

bool VaneCabinet::isSpeakerLoadChanged(int slot) const
{
    return validSlot(slot) && loadWord(m_aSlots[slot].speakerLoadChanged) != 0;
}

void VaneCabinet::clearSpeakerLoadChanged(int slot)
{
    if (validSlot(slot))
        storeWord(m_aSlots[slot].speakerLoadChanged, 0);
}

void VaneCabinet::setLearnMeasuring(bool on) { storeWord(m_iLearnMeasuring, on ? 1 : 0); }

bool VaneCabinet::isLearnMeasuring() const { return loadWord(m_iLearnMeasuring) != 0; }

void VaneCabinet::displayVolume(float* left, float* right)
{
    const bool silent = isSuspended();
    *left = silent ? 0.0f : loadWord(m_fOutputPeak[0]);
    *right = silent ? 0.0f : loadWord(m_fOutputPeak[2]);
    request(m_uKernelRequests, kCabRequestMeterReset);
}

// --- Control tick --------------------------------------------------------------

void VaneCabinet::onControlRate()
{
    applyRequests();
    if (m_aRamp.takeStartRequest())
        startSmooth();
    else if (m_aRamp.countDown())
        endSmooth();
}

// Everything that arrived since the last tick, in a fixed order: the rate,
// a resume, voices switched on or off, filter selections, shelves,
// distances, the room, and the target gains.
void VaneCabinet::applyRequests()
{
    const uint32_t kernel = std::atomic_ref<uint32_t>(m_uKernelRequests).exchange(0, std::memory_order_acquire);
    const uint32_t slots = std::atomic_ref<uint32_t>(m_uSlotRequests).exchange(0, std::memory_order_acquire);
    if (kernel & kCabRequestRate)
        applyRate();
    if (kernel & kCabRequestResume)
        applyResume();
    for (int slot = 0; slot < kNumSlots; ++slot) {
        if (slots & (1u << (kCabSlotOn + slot)))
            switchSlot(slot, loadWord(m_aWords[slot].on) != 0);
    }
    for (int slot = 0; slot < kNumSlots; ++slot) {
        if (slots & (1u << (kCabSlotFilter + slot)))
            changeFilter(slot);
        if (slots & (1u << (kCabSlotShelf + slot)))
            setShelfFilter(slot);
        if (slots & (1u << (kCabSlotDistance + slot)))
            applyDistance(slot);
    }
    if (kernel & kCabRequestRoom)
        applyRoom();
    if (kernel & kCabRequestAmp)
        setAmp();
    if (kernel & kCabRequestMeterReset) {
        storeWord(m_fOutputPeak[0], 0.0f);
        storeWord(m_fOutputPeak[2], 0.0f);
    }
}

void VaneCabinet::applyRate()
{
    m_fRate = loadWord(m_fRateWord);
    m_iPeriod = loadWord(m_iPeriodWord);
    m_aRamp.setDuration(kCabSmoothSeconds, m_fRate, m_iPeriod);
    attachLines();
    clearLines();
    const int32_t lastTap = m_aRoomLineA.frames() - 1;
    const auto tap = [](float rate, float seconds) { return static_cast<int32_t>(rate * seconds); };
    for (int k = 0; k < 4; ++k) {
        m_aTapsA[k] = std::clamp(NearestRounding::apply(tap, m_fRate, kTapSecondsA[k]), 0, std::max(lastTap, 0));
        m_aTapsB[k] = std::clamp(NearestRounding::apply(tap, m_fRate, kTapSecondsB[k]), 0, std::max(lastTap, 0));
    }
    const float w = m_fRate > 0.0f ? OnePole::c_fTwoPi / m_fRate : 0.0f;
    const float k1 = OnePole::coeff(ExpTable::getValue(kRoomHighPassIndex), w);
    const float k2 = OnePole::coeff(ExpTable::getValue(kRoomLowPassIndex), w);
    m_vRoomK1 = Vec4(0.0f, k1, 0.0f, k1);
    m_vRoomK2 = Vec4(0.0f, k2, 0.0f, k2);
    // Everything of the switched-on cabinets that depends on the rate.
    for (int slot = kNumSlots - 1; slot >= 0; --slot) {
        if (m_aSlots[slot].on) {
            m_aSlots[slot].pendingFilter = false;
            setShelfFilter(slot);
            setFilter(slot);
            applyDistance(slot);
        }
    }
}

// The lines at the sizes the rate asks for, in the owner's storage: the
// input line holds 15 ms, the room lines 45 ms (4096 frames at 48 kHz), each
// the next power of two above with room for the interpolation sample.
void VaneCabinet::attachLines()
{
    float* storage = loadWord(m_pStorageWord);
    const double fs = m_fRate > 0.0f ? m_fRate : 0.0;
    const int32_t roomFrames = cabinetRingSize(fs * kTapSecondsB[3], kRoomLineCapacity);
    m_aInputLine.attach(storage, cabinetRingSize(fs * kCabMaxDistanceSeconds, kInputLineCapacity));
    m_aRoomLineA.attach(storage ? storage + kInputLineCapacity : nullptr, roomFrames);
    m_aRoomLineB.attach(storage ? storage + kInputLineCapacity + kRoomLineCapacity : nullptr, roomFrames);
}

void VaneCabinet::applyResume()
{
    for (int v = 0; v < m_iActiveCount; ++v) {
        CabinetVoice& voice = m_aVoices[v];
        voice.m_vPipelineInput = Vec4::zero();
        std::fill(std::begin(voice.m_fCurrentGains), std::end(voice.m_fCurrentGains), 0.0f);
        std::fill(std::begin(voice.m_fGainIncrements), std::end(voice.m_fGainIncrements), 0.0f);
        std::fill(std::begin(voice.m_fShelfIncrements), std::end(voice.m_fShelfIncrements), 0.0f);
        std::copy(std::begin(voice.m_fShelfTarget), std::end(voice.m_fShelfTarget), voice.m_fCurrentShelf);
        for (int j = 0; j < CabinetVoice::kVectors; ++j)
            voice.m_vState1[j] = voice.m_vState2[j] = Vec4::zero();
    }
    clearLines();
    m_aRamp.requestStart();
}

void VaneCabinet::clearVoice(CabinetVoice& voice)
{
    voice.m_vPipelineInput = Vec4::zero();
    for (float* lanes : {voice.m_fCurrentGains, voice.m_fGainIncrements, voice.m_fCurrentShelf,
                         voice.m_fShelfIncrements})
        std::fill(lanes, lanes + 4, 0.0f);
    for (int j = 0; j < CabinetVoice::kVectors; ++j) {
        voice.m_vState1[j] = voice.m_vState2[j] = Vec4::zero();
        voice.m_vB1[j] = voice.m_vB2[j] = voice.m_vNegA1[j] = voice.m_vNegA2[j] = Vec4::zero();
    }
}

// A slot switched on takes the next free voice and fades in from silence; a
// slot switched off stops at once, and the last voice moves into its place
// (its sound continues without a break).
void VaneCabinet::switchSlot(int slot, bool on)
{
    tSlotState& s = m_aSlots[slot];
    if (s.on == on)
        return;
    if (on) {
        s.voice = m_iActiveCount++;
        s.on = true;
        s.pendingFilter = false;
        clearVoice(m_aVoices[s.voice]);
        selectRow(slot);
        setShelfFilter(slot);
        setFilter(slot);
    } else {
        const int last = m_iActiveCount - 1;
        if (s.voice != last) {
            m_aVoices[s.voice] = m_aVoices[last];
            for (tSlotState& other : m_aSlots) {
                if (other.on && other.voice == last)
                    other.voice = s.voice;
            }
        }
        s.voice = -1;
        s.on = false;
        s.pendingFilter = false;
        --m_iActiveCount;
        setAmp();
    }
}

void VaneCabinet::selectRow(int slot)
{
    const tSlotWords& w = m_aWords[slot];
    const int type = loadWord(w.type);
    const int mic = loadWord(w.mic);
    tSlotState& s = m_aSlots[slot];
    s.selectedRow = getFilterRow(type, mic, loadWord(w.pos));
    s.rowGain = getSignedRowGain(s.selectedRow, type, mic);
    s.size = loadWord(w.size);
}

// A new selection: at once while the cabinet is silent, otherwise after a
// fade-out (the ramp's end computes it and fades in again).
void VaneCabinet::changeFilter(int slot)
{
    tSlotState& s = m_aSlots[slot];
    const int previousRow = s.selectedRow;
    const float previousSize = s.size;
    selectRow(slot);
    if (!s.on) {
        storeWord(s.speakerLoadChanged, 1);
        return;
    }
    if (s.selectedRow == previousRow && s.size == previousSize && !s.pendingFilter)
        return;
    CabinetVoice& voice = m_aVoices[s.voice];
    if (std::all_of(std::begin(voice.m_fCurrentGains), std::end(voice.m_fCurrentGains),
                    [](float g) { return g == 0.0f; })) {
        setFilter(slot);
        return;
    }
    std::fill(std::begin(voice.m_fTargetGains), std::end(voice.m_fTargetGains), 0.0f);
    s.pendingFilter = true;
    m_aRamp.requestStart();
}

// The slot's cascade from its selected row at its size; the slot restarts
// silent and fades in.
void VaneCabinet::setFilter(int slot)
{
    tSlotState& s = m_aSlots[slot];
    if (s.selectedRow < 0 || !s.on)
        return;
    CabinetVoice& voice = m_aVoices[s.voice];
    const float warp = s.size * m_fRate * kCabinetOneOverPi;
    const float* row = s_CabFilterPZ + s.selectedRow * kFloatsPerRow;
    alignas(16) float b1[24], b2[24], negA1[24], negA2[24];
    float gain = s.rowGain;
    for (int k = 0; k < kNumSections; ++k)
        convertPZ2ab(row + 8 * k, warp, b1[k], b2[k], negA1[k], negA2[k], gain);
    b1[23] = voice.m_fShelfTarget[0];
    b2[23] = voice.m_fShelfTarget[1];
    negA1[23] = voice.m_fShelfTarget[2];
    negA2[23] = voice.m_fShelfTarget[3];
    for (int j = 0; j < CabinetVoice::kVectors; ++j) {
        voice.m_vB1[j] = Vec4::load(b1 + 4 * j);
        voice.m_vB2[j] = Vec4::load(b2 + 4 * j);
        voice.m_vNegA1[j] = Vec4::load(negA1 + 4 * j);
        voice.m_vNegA2[j] = Vec4::load(negA2 + 4 * j);
        voice.m_vState1[j] = voice.m_vState2[j] = Vec4::zero();
    }
    s.filterGain = gain;
    storeWord(s.speakerLoadChanged, 1);
    voice.m_vPipelineInput = Vec4::zero();
    std::fill(std::begin(voice.m_fCurrentGains), std::end(voice.m_fCurrentGains), 0.0f);
    std::fill(std::begin(voice.m_fGainIncrements), std::end(voice.m_fGainIncrements), 0.0f);
    std::copy(std::begin(voice.m_fShelfTarget), std::end(voice.m_fShelfTarget), voice.m_fCurrentShelf);
    std::fill(std::begin(voice.m_fShelfIncrements), std::end(voice.m_fShelfIncrements), 0.0f);
    setAmp();
}

// Bass and treble: a first-order shelf each (349.23 Hz and 1975.5 Hz) in one
// section, its level normalised so that the bass gain holds at 0 Hz and the
// treble gain at the top.
void VaneCabinet::setShelfFilter(int slot)
{
    tSlotState& s = m_aSlots[slot];
    if (!s.on)
        return;
    const double sb = std::sqrt(static_cast<double>(loadWord(m_aWords[slot].bass)));
    const double treble = loadWord(m_aWords[slot].treble);
    const double st = std::sqrt(treble);
    const float warp = m_fRate * kCabinetOneOverPi;
    const double c = warp;
    auto image = [warp](double root) {
        float re, im;
        Biquad::bilinearRoot(warp, static_cast<float>(root), 0.0f, re, im);
        return re;
    };
    const float zb = image(-kBassCorner * sb);
    const float pb = image(-kBassCorner / sb);
    const float zt = image(-kTrebleCorner / st);
    const float pt = image(-kTrebleCorner * st);
    CabinetVoice& voice = m_aVoices[s.voice];
    voice.m_fShelfTarget[0] = -(zb + zt);
    voice.m_fShelfTarget[1] = zb * zt;
    voice.m_fShelfTarget[2] = pb + pt;
    voice.m_fShelfTarget[3] = -(pb * pt);
    s.shelfNormalisation = static_cast<float>((c + kBassCorner * sb) * (c + kTrebleCorner / st) * treble /
                                              ((c + kBassCorner / sb) * (c + kTrebleCorner * st)));
    setAmp();
}

void VaneCabinet::applyDistance(int slot)
{
    const tSlotState& s = m_aSlots[slot];
    if (!s.on)
        return;
    // 0.015 x^2 seconds in whole samples, in double precision (1 is 662
    // samples at 44.1 kHz).
    const double x = loadWord(m_aWords[slot].distance);
    const double samples = NearestRounding::apply(
        [](double distance, double rate) { return std::floor(distance * distance * 0.015 * rate + 0.5); }, x,
        static_cast<double>(m_fRate));
    // Above the highest rate the lines are sized for, the distance stops at
    // what the input line holds.
    const double longest = std::max(m_aInputLine.frames() - 2, 0);
    m_aVoices[s.voice].m_fDelayTarget = static_cast<float>(std::min(samples, longest));
    m_fMinDelay = m_fRate * kCabMaxDistanceSeconds + 1.0f;
    for (int v = 0; v < m_iActiveCount; ++v)
        m_fMinDelay = std::min(m_fMinDelay, m_aVoices[v].m_fDelayTarget);
    m_aRamp.requestStart();
}

// The room runs while any switched-on cabinet sends to it; it stops at the
// end of the ramp that fades the last send out, and restarts cleared.
void VaneCabinet::applyRoom()
{
    float sum = 0.0f;
    for (int slot = 0; slot < kNumSlots; ++slot) {
        if (m_aSlots[slot].on)
            sum += loadWord(m_aWords[slot].room);
    }
    if (sum > 0.0f) {
        if (!m_bRoomActive)
            clearRoomLines();
        m_bRoomActive = m_bRoomWanted = true;
    } else {
        m_bRoomWanted = false;
    }
    m_aRamp.requestStart();
}

// Target gains of every switched-on cabinet: master x volume x phase x filter
// gain x shelf normalisation, split by pan into the dry and room-send lanes.
// A cabinet waiting for a new filter keeps fading out.
void VaneCabinet::setAmp()
{
    m_fMasterGain = loadWord(m_fMasterGainWord);
    for (int slot = 0; slot < kNumSlots; ++slot) {
        const tSlotState& s = m_aSlots[slot];
        if (!s.on)
            continue;
        float* target = m_aVoices[s.voice].m_fTargetGains;
        if (s.pendingFilter) {
            std::fill(target, target + 4, 0.0f);
            continue;
        }
        const tSlotWords& w = m_aWords[slot];
        const float pan = loadWord(w.pan);
        const float room = loadWord(w.room);
        const float g = m_fMasterGain * loadWord(w.volume) * loadWord(w.phase) * s.filterGain * s.shelfNormalisation;
        target[0] = (1.0f - pan) * g;
        target[1] = g * room * (1.0f - 0.7f * pan);
        target[2] = pan * g;
        target[3] = g * room * 0.7f * pan;
    }
    m_aRamp.requestStart();
}

void VaneCabinet::startSmooth()
{
    const float factor = m_aRamp.factor();
    bool moving = false;
    for (int v = 0; v < m_iActiveCount; ++v) {
        CabinetVoice& voice = m_aVoices[v];
        for (int l = 0; l < 4; ++l) {
            moving |= rampIncrement(voice.m_fGainIncrements[l], voice.m_fTargetGains[l], voice.m_fCurrentGains[l],
                                    factor, kCabSmoothSnapBelow) != 0.0f;
            moving |= rampIncrement(voice.m_fShelfIncrements[l], voice.m_fShelfTarget[l], voice.m_fCurrentShelf[l],
                                    factor, kCabSmoothSnapBelow) != 0.0f;
        }
        moving |= rampIncrement(voice.m_fDelayIncrement, voice.m_fDelayTarget - m_fMinDelay, voice.m_fCurrentDelay,
                                factor, kCabSmoothSnapBelow) != 0.0f;
        writeShelfLanes(voice); // a snap sets the shelf to its target
    }
    rampIncrement(m_fShadowIncrement, m_fMasterGain, m_fMasterShadow, factor, kCabSmoothSnapBelow);
    m_aRamp.startAtLeastOneTick(moving);
}

void VaneCabinet::endSmooth()
{
    for (int v = 0; v < m_iActiveCount; ++v) {
        CabinetVoice& voice = m_aVoices[v];
        std::copy(std::begin(voice.m_fTargetGains), std::end(voice.m_fTargetGains), voice.m_fCurrentGains);
        std::copy(std::begin(voice.m_fShelfTarget), std::end(voice.m_fShelfTarget), voice.m_fCurrentShelf);
        writeShelfLanes(voice);
        std::fill(std::begin(voice.m_fGainIncrements), std::end(voice.m_fGainIncrements), 0.0f);
        std::fill(std::begin(voice.m_fShelfIncrements), std::end(voice.m_fShelfIncrements), 0.0f);
        voice.m_fCurrentDelay = voice.m_fDelayTarget - m_fMinDelay;
        voice.m_fDelayIncrement = 0.0f;
    }
    m_fMasterShadow = m_fMasterGain;
    m_fShadowIncrement = 0.0f;
    for (int slot = kNumSlots - 1; slot >= 0; --slot) {
        tSlotState& s = m_aSlots[slot];
        if (s.on && s.pendingFilter) {
            s.pendingFilter = false;
            setFilter(slot);
        }
    }
    m_bRoomActive = m_bRoomWanted;
}

void VaneCabinet::applyMasterVolumeAtOnce()
{
    setAmp();
    m_aRamp.takeStartRequest();
    m_fMasterShadow = m_fMasterGain;
    m_fShadowIncrement = 0.0f;
    for (int v = 0; v < m_iActiveCount; ++v) {
        CabinetVoice& voice = m_aVoices[v];
        std::copy(std::begin(voice.m_fTargetGains), std::end(voice.m_fTargetGains), voice.m_fCurrentGains);
        std::fill(std::begin(voice.m_fGainIncrements), std::end(voice.m_fGainIncrements), 0.0f);
    }
}

void VaneCabinet::scaleOutputPeaksAbove(float limit)
{
    for (int lane : {0, 2}) {
        const float peak = loadWord(m_fOutputPeak[lane]);
        if (peak > limit)
            storeWord(m_fOutputPeak[lane], peak * limit);
    }
}

void VaneCabinet::clearRoomLines()
{
    m_aRoomLineA.clear();
    m_aRoomLineB.clear();
    m_vRoomState1 = m_vRoomState2 = Vec4::zero();
}

void VaneCabinet::clearLines()
{
    m_aInputLine.clear();
    clearRoomLines();
}

// --- Audio ---------------------------------------------------------------------

// True when every voice's gain and shelf increments are +0: adding them
// leaves each value's bits as they are (the audio thread rounds toward minus
// infinity, where -0 + +0 is -0 too), so the step may skip the additions.
// Every increment +0 (all its bits 0): the gains' and the shelf's four
// lanes of a voice at once.
bool VaneCabinet::voicesStill() const
{
    for (int v = 0; v < m_iActiveCount; ++v) {
        const CabinetVoice& voice = m_aVoices[v];
        const __m128i bits = _mm_or_si128(_mm_castps_si128(Vec4::load(voice.m_fGainIncrements)),
                                          _mm_castps_si128(Vec4::load(voice.m_fShelfIncrements)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(bits, _mm_setzero_si128())) != 0xffff)
            return false;
    }
    return true;
}

void VaneCabinet::writeShelfLanes(CabinetVoice& voice)
{
    const Vec4 shelf = Vec4::load(voice.m_fCurrentShelf);
    const Vec4 lane3 = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    constexpr int last = CabinetVoice::kVectors - 1;
    voice.m_vB1[last] = Vec4::select(lane3, cabinetLane<0>(shelf), voice.m_vB1[last]);
    voice.m_vB2[last] = Vec4::select(lane3, cabinetLane<1>(shelf), voice.m_vB2[last]);
    voice.m_vNegA1[last] = Vec4::select(lane3, cabinetLane<2>(shelf), voice.m_vNegA1[last]);
    voice.m_vNegA2[last] = Vec4::select(lane3, cabinetLane<3>(shelf), voice.m_vNegA2[last]);
}

// The input line takes each frame's mono sum; each voice reads it at its
// delay, which moves as the ramp moves it. The line and the delays are locals
// over the stretch. While no delay moves (every increment +0: after the first
// frame each delay stays as it is) and the line holds every frame the reads
// reach, the stretch's mono sums are pushed in runs and each voice's reads follow
// as a run; otherwise each frame pushes and reads.
inline void VaneCabinet::readVoiceInputs(const float* inL, const float* inR, int n, tVoiceInputs& delayed)
{
    const int voices = m_iActiveCount;
    MonoDelayLine line = m_aInputLine;
    float delays[kNumSlots];
    float increments[kNumSlots];
    bool runs = true;
    for (int v = 0; v < voices; ++v) {
        delays[v] = m_aVoices[v].m_fCurrentDelay;
        increments[v] = m_aVoices[v].m_fDelayIncrement;
        runs = runs && FloatBits::same(increments[v], 0.0f) && line.holdsRun(delays[v] + increments[v], n);
    }
    if (runs) {
        // The newest frame before the run, then the run's mono sums.
        alignas(16) float history[1 + SanitizedStereo::c_iFrames];
        history[0] = line.at(0);
        float* const mono = history + 1;
        for (int i = 0; i < n; ++i)
            mono[i] = inL[i] + inR[i];
        line.pushRun(mono, n);
        for (int v = 0; v < voices; ++v) {
            delays[v] += increments[v];
            if (delays[v] >= 1.0f)
                line.readLinearRun(delays[v], n, delayed[v]);
            else
                readNewestRun(history, delays[v], n, delayed[v]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            line.push(inL[i] + inR[i]);
            for (int v = voices - 1; v >= 0; --v) {
                delays[v] += increments[v];
                delayed[v][i] = line.readLinear(delays[v]);
            }
        }
    }
    m_aInputLine = line;
    for (int v = 0; v < voices; ++v)
        m_aVoices[v].m_fCurrentDelay = delays[v];
}

// One voice's cascade over the stretch, its output (dry and send lanes) for
// frame i handed to emit(i, output). The states, the pipeline's input and the
// moving gains and shelf are locals; only the coefficients are read from the
// voice.
template <bool Still, class Emit>
inline void VaneCabinet::runVoice(CabinetVoice& voice, const float* x, int n, Emit emit)
{
    constexpr int kLast = CabinetVoice::kVectors - 1;
    Vec4 s1[CabinetVoice::kVectors];
    Vec4 s2[CabinetVoice::kVectors];
    for (int j = 0; j <= kLast; ++j) {
        s1[j] = voice.m_vState1[j];
        s2[j] = voice.m_vState2[j];
    }
    Vec4 pipeline = voice.m_vPipelineInput;
    Vec4 gains = Vec4::load(voice.m_fCurrentGains);
    const Vec4 gainStep = Vec4::load(voice.m_fGainIncrements);
    Vec4 shelf = Vec4::load(voice.m_fCurrentShelf);
    const Vec4 shelfStep = Vec4::load(voice.m_fShelfIncrements);
    // The last vectors, whose lane 3 is the shelf.
    Vec4 b1 = voice.m_vB1[kLast];
    Vec4 b2 = voice.m_vB2[kLast];
    Vec4 negA1 = voice.m_vNegA1[kLast];
    Vec4 negA2 = voice.m_vNegA2[kLast];
    const Vec4 lane3 = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));

    for (int i = 0; i < n; ++i) {
        Vec4 y = _mm_move_ss(pipeline.get(), _mm_set_ss(x[i]));
        if constexpr (!Still) {
            gains += gainStep;
            shelf += shelfStep;
            b1 = Vec4::select(lane3, cabinetLane<0>(shelf), b1);
            b2 = Vec4::select(lane3, cabinetLane<1>(shelf), b2);
            negA1 = Vec4::select(lane3, cabinetLane<2>(shelf), negA1);
            negA2 = Vec4::select(lane3, cabinetLane<3>(shelf), negA2);
        }
        // Four sections at once: lane l runs sections 20 + l, 16 + l, ... l
        // on what lane l - 1 produced a sample earlier.
        y = Biquad::stepUnit(y, s1[kLast], s2[kLast], b1, b2, negA1, negA2);
        for (int j = kLast - 1; j >= 0; --j)
            y = Biquad::stepUnit(y, s1[j], s2[j], voice.m_vB1[j], voice.m_vB2[j], voice.m_vNegA1[j],
                                 voice.m_vNegA2[j]);
        pipeline = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(y.get()), 4));
        emit(i, cabinetLane<3>(y) * gains);
    }

    for (int j = 0; j <= kLast; ++j) {
        voice.m_vState1[j] = s1[j];
        voice.m_vState2[j] = s2[j];
    }
    voice.m_vPipelineInput = pipeline;
    if constexpr (!Still) {
        gains.store(voice.m_fCurrentGains);
        shelf.store(voice.m_fCurrentShelf);
        voice.m_vB1[kLast] = b1;
        voice.m_vB2[kLast] = b2;
        voice.m_vNegA1[kLast] = negA1;
        voice.m_vNegA2[kLast] = negA2;
    }
}

// The peaks and the outputs of a stretch without the room and the learn
// measurement: four frames' sums at a time, their left and right lanes
// gathered into one vector each, the peaks taken frame after frame as one
// frame at a time takes them.
inline void VaneCabinet::mixDryStretch(const Vec4* sums, float* __restrict outL, float* __restrict outR, int n,
                                       Vec4& peak)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int k = 0; k < 4; ++k)
            peak = Vec4::max(peak, Vec4::abs(sums[i + k]));
        // (frame i left, frame i right, frame i + 1 left, ... right) per pair.
        const __m128 first = _mm_shuffle_ps(sums[i].get(), sums[i + 1].get(), _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 second = _mm_shuffle_ps(sums[i + 2].get(), sums[i + 3].get(), _MM_SHUFFLE(2, 0, 2, 0));
        _mm_storeu_ps(outL + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(outR + i, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; i < n; ++i) {
        peak = Vec4::max(peak, Vec4::abs(sums[i]));
        outL[i] = sums[i].lane(0);
        outR[i] = sums[i].lane(2);
    }
}

// The room's taps and sends, the peaks and the outputs of the stretch's
// frames (and with Learn the learn measurement). The room lines and filter
// states are locals over the stretch.
template <bool Learn>
inline void VaneCabinet::mixStretch(const Vec4* sums, float* __restrict outL, float* __restrict outR, int n,
                                    Vec4& peak)
{
    const bool room = m_bRoomActive;
    if (!Learn && !room) {
        mixDryStretch(sums, outL, outR, n, peak);
        return;
    }
    MonoDelayLine lineA = m_aRoomLineA;
    MonoDelayLine lineB = m_aRoomLineB;
    Vec4 highState = m_vRoomState1;
    Vec4 lowState = m_vRoomState2;
    for (int i = 0; i < n; ++i) {
        Vec4 acc = sums[i];
        if (room) {
            // A tap of t frames back from the newest returns what entered t + 1
            // samples ago; then this sample's sends enter.
            float sumA = 0.0f;
            float sumB = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sumA += lineA.at(m_aTapsA[k]) * m_fWeightsA[k];
                sumB += lineB.at(m_aTapsB[k]) * m_fWeightsB[k];
            }
            const Vec4 send = acc + m_vRoomFeedback * Vec4(sumA + sumB);
            acc += Vec4(sumA, 0.0f, sumB, 0.0f);
            const Vec4 highPassed = OnePole::highPass(highState, send, m_vRoomK1);
            const Vec4 into = OnePole::lowPass(lowState, highPassed, m_vRoomK2);
            lineA.push(into.lane(1));
            lineB.push(into.lane(3));
        }

        peak = Vec4::max(peak, Vec4::abs(acc));
        const float left = acc.lane(0);
        const float right = acc.lane(2);
        outL[i] = left;
        outR[i] = right;

        if constexpr (Learn) {
            m_fMasterShadow += m_fShadowIncrement;
            const float level = std::max(std::fabs(left), std::fabs(right));
            // While the shadow is 0 the scaled peak is unknown; it is skipped.
            if (m_fMasterShadow != 0.0f)
                m_fLearnPeak = std::max(m_fLearnPeak, level * m_fMasterGain / m_fMasterShadow);
            m_fRawPeak = std::max(m_fRawPeak, level);
        }
    }
    m_aRoomLineA = lineA;
    m_aRoomLineB = lineB;
    m_vRoomState1 = highState;
    m_vRoomState2 = lowState;
}

// A stretch of sanitized input: the voices' inputs, each voice's cascade over
// the stretch (from the last voice to the first, the order in which a frame's
// sums take them), then the room and the outputs. The outputs are the host's
// or the rack's buffers, never the kernel's own state, so that the frames
// need not read that state again after each output they store.
template <bool Learn, bool Still>
inline void VaneCabinet::runStretch(const float* inL, const float* inR, float* __restrict outL,
                                    float* __restrict outR, int n, Vec4& peak)
{
    tVoiceInputs delayed;
    readVoiceInputs(inL, inR, n, delayed);
    if (!Learn && !m_bRoomActive && m_iActiveCount == 1) {
        // One voice without the room: its sums are +0 plus its output, the
        // outputs and peaks as mixDryStretch forms them, frame by frame.
        const Vec4 zero = Vec4::zero();
        runVoice<Still>(m_aVoices[0], delayed[0], n, [&](int i, Vec4 output) {
            const Vec4 acc = zero + output;
            peak = Vec4::max(peak, Vec4::abs(acc));
            outL[i] = acc.lane(0);
            outR[i] = acc.lane(2);
        });
        return;
    }
    Vec4 sums[SanitizedStereo::c_iFrames]; // zero
    for (int v = m_iActiveCount - 1; v >= 0; --v)
        runVoice<Still>(m_aVoices[v], delayed[v], n, [&](int i, Vec4 output) { sums[i] += output; });
    mixStretch<Learn>(sums, outL, outR, n, peak);
}

// Learn: with the learn measurement (every increment added). Still: no
// voice's gains or shelf move in this buffer (see voicesStill).
inline Vec4 VaneCabinet::runFrames(const float* const* in, float** out, int frames, Vec4 peak, eFrames kind)
{
    SanitizedStereo input;
    input.forStretches(in, 0, frames, [&](int start, int n) {
        float* const left = out[0] + start;
        float* const right = out[1] + start;
        switch (kind) {
        case eFrames::Learn:
            runStretch<true, false>(input.left(), input.right(), left, right, n, peak);
            break;
        case eFrames::Still:
            runStretch<false, true>(input.left(), input.right(), left, right, n, peak);
            break;
        case eFrames::Moving:
            runStretch<false, false>(input.left(), input.right(), left, right, n, peak);
            break;
        }
    });
    return peak;
}

[[gnu::target("avx"), gnu::flatten]] Vec4 VaneCabinet::runBufferAvx(const float* const* in, float** out, int frames,
                                                                    Vec4 peak, eFrames kind)
{
    return runFrames(in, out, frames, peak, kind);
}

[[gnu::flatten]] Vec4 VaneCabinet::runBuffer(const float* const* in, float** out, int frames, Vec4 peak,
                                             eFrames kind)
{
    return runFrames(in, out, frames, peak, kind);
}

void VaneCabinet::processBuffer(const float* const* in, float** out, int frames)
{
    m_fLearnPeak = 0.0f;
    m_fRawPeak = 0.0f;
    eFrames kind = eFrames::Moving;
    if (isLearnMeasuring()) {
        kind = eFrames::Learn;
    } else if (voicesStill()) {
        kind = eFrames::Still;
    }
    const Vec4 start = Vec4::load(m_fOutputPeak);
    const Vec4 peak = CpuFeatures::hasAvx() ? runBufferAvx(in, out, frames, start, kind)
                                            : runBuffer(in, out, frames, start, kind);
    alignas(16) float lanes[4];
    peak.store(lanes);
    storeWord(m_fOutputPeak[0], lanes[0]);
    storeWord(m_fOutputPeak[2], lanes[2]);
}

} // namespace QZ::DSP
