#include "dsp/src/VaneFreeverb_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/SanitizedPairs_DSP.h"
#include "dsp/src/UnitValue_DSP.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace QZ::DSP {

const double VaneFreeverb::kCombMs[8] = {25.306122448979593, 26.93877551020408,  28.95691609977324,
                                         30.74829931972789,  32.244897959183675, 33.80952380952381,
                                         35.30612244897959,  36.666666666666664};
const double VaneFreeverb::kAllpassMs[4] = {12.607709750566894, 10.0, 7.732426303854876, 5.1020408163265305};

namespace {

// The fixed input gain of the combs.
constexpr float kFreeverbInputGain = 0.015f;
// Seconds of the longest comb (right lane of comb 7), the longest all-pass
// (right lane of 556) and the longest pre-delay (185.8 ms).
constexpr double kFreeverbLongestComb = 0.037188208616780045;
constexpr double kFreeverbLongestAllpass = 0.013129251700680273;
constexpr double kFreeverbLongestPreDelay = 0.185759637;

int32_t freeverbLength(double ms, bool right, float sampleRate)
{
    return NearestRounding::apply(
        [](double length, double spread, double rate) { return static_cast<int32_t>((length + spread) * (rate * 0.001)); },
        ms, right ? VaneFreeverb::kStereoSpreadMs : 0.0, static_cast<double>(sampleRate));
}

} // namespace

int32_t VaneFreeverb::combLengthFor(int lane, float sampleRate)
{
    return freeverbLength(kCombMs[lane >> 1], (lane & 1) != 0, sampleRate);
}

int32_t VaneFreeverb::allpassLengthFor(int lane, float sampleRate)
{
    return freeverbLength(kAllpassMs[lane >> 1], (lane & 1) != 0, sampleRate);
}

int32_t VaneFreeverb::combRingFor(float sampleRate)
{
    return DelayMemory::ringSizeFor(static_cast<double>(sampleRate) * kFreeverbLongestComb);
}

int32_t VaneFreeverb::allpassRingFor(float sampleRate)
{
    return DelayMemory::ringSizeFor(static_cast<double>(sampleRate) * kFreeverbLongestAllpass);
}

int32_t VaneFreeverb::preDelayRingFor(float sampleRate)
{
    return DelayMemory::ringSizeFor(static_cast<double>(sampleRate) * kFreeverbLongestPreDelay);
}

std::size_t VaneFreeverb::storageFloatsFor(float sampleRate)
{
    return kCombLanes * static_cast<std::size_t>(combRingFor(sampleRate)) +
           kAllpassLanes * static_cast<std::size_t>(allpassRingFor(sampleRate)) +
           2 * static_cast<std::size_t>(preDelayRingFor(sampleRate));
}

int32_t VaneFreeverb::preDelayFor(float x, float sampleRate)
{
    return NearestRounding::apply(
        [](float amount, float rate) {
            const float samples = amount * rate * 0.18575963f;
            return samples > 0.0f ? static_cast<int32_t>(samples) : 0;
        },
        x, sampleRate);
}

void VaneFreeverb::setStorage(float* storage, std::size_t floats)
{
    m_pStorage = storage;
    m_uStorageFloats = storage != nullptr ? floats : 0;
}

// --- setters (any thread) ---

void VaneFreeverb::setRoomSize(float x)
{
    Handover::set(m_aSettings.fRoomSize, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setDamping(float x)
{
    Handover::set(m_aSettings.fDamping, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setStereoSens(float x)
{
    Handover::set(m_aSettings.fStereoSens, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setLowPassFilter(float x)
{
    Handover::set(m_aSettings.fLowPass, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setPreDelay(float x)
{
    Handover::set(m_aSettings.fPreDelay, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setWet(float x)
{
    Handover::set(m_aSettings.fWet, unitValue(x), m_uPending, 1u);
}

void VaneFreeverb::setParamInputMute(bool on)
{
    Handover::set(m_aSettings.uInputMute, on ? 1u : 0u, m_uPending, 1u);
}

void VaneFreeverb::resume()
{
    Handover::post(m_uResume, 1u);
    EffectBase::resume();
}

// --- lifecycle (kernel not running) ---

bool VaneFreeverb::init()
{
    m_aSettings = tSettings();
    m_uPending = 1u;
    m_uResume = 0;
    m_iRampState = 0;
    m_aFilters = tFilters();
    m_iSlotFrames = 0;
    m_iNextWrap = -1;
    m_aGains.clear();
    m_aTickWatch = TickWatch();
    if (m_fSampleRate > 0.0f)
        updateRateDependantValues();
    return EffectBase::init();
}

void VaneFreeverb::deInit()
{
    setStorage(nullptr, 0);
    m_pCombRing = m_pAllpassRing = nullptr;
    m_aPreDelay.attach(nullptr, 0);
    EffectBase::deInit();
}

void VaneFreeverb::updateRateDependantValues()
{
    const float fs = m_fSampleRate;
    if (!(fs > 0.0f) || m_iControlPeriod < 1)
        return;
    m_aGains.setDuration(0.02, fs, m_iControlPeriod);
    for (int lane = 0; lane < kCombLanes; ++lane)
        m_iCombLength[lane] = combLengthFor(lane, fs);
    for (int lane = 0; lane < kAllpassLanes; ++lane)
        m_iAllpassLength[lane] = allpassLengthFor(lane, fs);
    m_iCombRing = combRingFor(fs);
    m_iAllpassRing = allpassRingFor(fs);
    placeRings();
    applyResume();
    applySettings();
}

// Comb ring, all-pass ring and pre-delay pairs in the owner's block,
// cleared; without enough storage the reverb is silent.
void VaneFreeverb::placeRings()
{
    const std::size_t comb = kCombLanes * static_cast<std::size_t>(m_iCombRing);
    const std::size_t allpass = kAllpassLanes * static_cast<std::size_t>(m_iAllpassRing);
    const int32_t pairs = preDelayRingFor(m_fSampleRate);
    if (m_pStorage == nullptr || m_uStorageFloats < comb + allpass + 2 * static_cast<std::size_t>(pairs)) {
        m_pCombRing = m_pAllpassRing = nullptr;
        m_aPreDelay.attach(nullptr, 0);
        return;
    }
    m_pCombRing = m_pStorage;
    m_pAllpassRing = m_pStorage + comb;
    m_aPreDelay.attach(m_pAllpassRing + allpass, pairs);
    placeWraps();
}

// V / P is 2 or 4 at every rate (1 where both rings are of the least size):
// the longest comb is less than four times the longest all-pass, and each
// ring the power of two above its longest lane.
static_assert(kFreeverbLongestComb < 4.0 * kFreeverbLongestAllpass, "at most four all-pass cycles a comb cycle");

// The wraps of a comb cycle at the comb rings' read entry: a read entry
// wraps where it comes back to 0, a lane where its write entry (read entry
// plus its length) does; the all-pass rings' read entry is the comb rings'
// modulo P.
void VaneFreeverb::placeWraps()
{
    const int32_t v = m_iCombRing;
    const int32_t p = m_iAllpassRing;
    m_iWraps = 0;
    const auto add = [&](int32_t at, bool allpass, int slot) {
        m_aWraps[m_iWraps++] = tWrap{at, static_cast<int16_t>(allpass ? 1 : 0), static_cast<int16_t>(slot)};
    };
    for (int r = 0; r < kCombLanes / kCombRingLanes; ++r)
        add(0, false, kCombRead + r);
    for (int lane = 0; lane < kCombLanes; ++lane)
        add((v - m_iCombLength[lane]) & (v - 1), false, lane);
    for (int32_t cycle = 0; cycle < v; cycle += p) {
        for (int r = 0; r < kAllpassLanes / kAllpassRingLanes; ++r)
            add(cycle, true, kAllpassRead + r);
        for (int lane = 0; lane < kAllpassLanes; ++lane)
            add(cycle + ((p - m_iAllpassLength[lane]) & (p - 1)), true, lane);
    }
    std::sort(m_aWraps, m_aWraps + m_iWraps, [](const tWrap& a, const tWrap& b) { return a.at < b.at; });
}

// --- control tick (audio thread) ---

int32_t VaneFreeverb::onControlRate()
{
    m_aTickWatch.ticked();
    if (m_iCombRing == 0)
        return m_iRampState; // no rate yet: the settings wait
    if (Handover::take(m_uPending) != 0)
        applySettings();
    if (Handover::take(m_uResume) != 0)
        applyResume();
    m_iRampState = RampClock::phaseAfter(m_iRampState, m_aGains.tick());
    return m_iRampState;
}

void VaneFreeverb::applySettings()
{
    const float fs = m_fSampleRate;
    m_vRoom = Vec4(0.65f + 0.3f * Handover::get(m_aSettings.fRoomSize));
    const float d = 0.35f * (1.0f - Handover::get(m_aSettings.fDamping));
    m_vReadWeight = Vec4(1.0f - d);
    m_vStoreWeight = Vec4(d);
    const float s = Handover::get(m_aSettings.fStereoSens);
    const float w1 = 0.5f + 0.5f * s;
    const float w2 = 0.5f - 0.5f * s;
    m_vWidth = Vec4(w1, w1, w2, w2);

    // Two-pole Butterworth low-pass by the bilinear transform without
    // prewarping (8.885766 = sqrt 2 x 2 pi).
    const float f = ExpTable::getFreqFromPitch(85.0f * Handover::get(m_aSettings.fLowPass) + 50.0f);
    const float omega = 6.2831855f * f;
    const float b = omega * omega;
    const float a = 8.885766f * f;
    const float c = 2.0f * fs;
    const float scale = 1.0f / (b + c * a + c * c);
    m_vB0 = m_vB2 = Vec4(b * scale);
    m_vB1 = Vec4(2.0f * b * scale);
    m_vNegA1 = Vec4(-2.0f * (b - c * c) * scale);
    m_vNegA2 = Vec4((c * a - c * c - b) * scale);

    // Held below the pre-delay ring (a length set at a higher rate is
    // recomputed here at the new one).
    const int32_t longest = m_aPreDelay.frames() - 1;
    const int32_t preDelay = preDelayFor(Handover::get(m_aSettings.fPreDelay), fs);
    m_iPreDelay = preDelay < longest ? preDelay : (longest > 0 ? longest : 0);

    const float wet = Handover::get(m_aSettings.fWet);
    m_aGains.setTargetOnly(eWetGain, 8.0f * wet * wet);
    m_aGains.setTargetOnly(eInputGain, Handover::get(m_aSettings.uInputMute) != 0 ? 0.0f : 1.0f);
    m_aGains.setTargetOnly(eDryGain, 1.0f - wet * wet);
    m_aGains.requestStart();
}

void VaneFreeverb::applyResume()
{
    m_aFilters = tFilters();
    m_iCombRead = m_iAllpassRead = 0;
    m_iSlotFrames = 0;
    m_iNextWrap = -1;
    if (m_pCombRing != nullptr) {
        std::memset(m_pCombRing, 0,
                    sizeof(float) * (kCombLanes * static_cast<std::size_t>(m_iCombRing) +
                                     kAllpassLanes * static_cast<std::size_t>(m_iAllpassRing)));
    }
    m_aPreDelay.restart();
}

void VaneFreeverb::trebleCoefficients(float out[5]) const
{
    out[0] = m_vB0.first();
    out[1] = m_vB1.first();
    out[2] = m_vB2.first();
    out[3] = m_vNegA1.first();
    out[4] = m_vNegA2.first();
}

// --- frames (audio thread) ---

namespace {

// Each lane's write slot of one ring (lanes floats an entry, in rings of
// Width lanes: lane l's entry e at Width x (entries x (l / Width) + e) +
// l % Width), four lanes at a time, the slots' addresses two at a time.
template <int Width, int Lanes>
void ringWriteSlots(float* ring, int32_t read, int32_t entries, const int32_t (&lengths)[Lanes], float** slots)
{
    static_assert(Width == 4 || Width == 8, "rings of whole four-lane vectors");
    static_assert(Lanes % Width == 0, "whole rings");
    constexpr int shift = Width == 8 ? 3 : 2;
    const __m128i at = _mm_set1_epi32(read);
    const __m128i mask = _mm_set1_epi32(entries - 1);
    const __m128i base = _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(ring)));
    for (int lane = 0; lane < Lanes; lane += 4) {
        const __m128i write =
            _mm_and_si128(_mm_add_epi32(at, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths + lane))), mask);
        // Floats from the ring's start: the lanes' ring, Width x write + lane % Width.
        const int32_t first = entries * Width * (lane / Width) + lane % Width;
        const __m128i slot =
            _mm_add_epi32(_mm_slli_epi32(write, shift), _mm_setr_epi32(first, first + 1, first + 2, first + 3));
        const __m128i low = _mm_slli_epi64(_mm_unpacklo_epi32(slot, _mm_setzero_si128()), 2);
        const __m128i high = _mm_slli_epi64(_mm_unpackhi_epi32(slot, _mm_setzero_si128()), 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + lane), _mm_add_epi64(base, low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(slots + lane + 2), _mm_add_epi64(base, high));
    }
}

} // namespace

// inline: the buffer loops take it in, each in its own encoding.
inline void VaneFreeverb::writeSlots(tWriteSlots& slots) const
{
    for (int r = 0; r < kCombLanes / kCombRingLanes; ++r)
        slots.comb[kCombRead + r] = m_pCombRing + kCombRingLanes * (r * m_iCombRing + m_iCombRead);
    for (int r = 0; r < kAllpassLanes / kAllpassRingLanes; ++r)
        slots.allpass[kAllpassRead + r] = m_pAllpassRing + kAllpassRingLanes * (r * m_iAllpassRing + m_iAllpassRead);
    ringWriteSlots<kCombRingLanes>(m_pCombRing, m_iCombRead, m_iCombRing, m_iCombLength, slots.comb);
    ringWriteSlots<kAllpassRingLanes>(m_pAllpassRing, m_iAllpassRead, m_iAllpassRing, m_iAllpassLength,
                                      slots.allpass);
}

// Every slot moves on by the k frames since the last wrap, and those whose
// position wraps here move back by one ring: the table gives which, and the
// frames to the next wrap.
inline int32_t VaneFreeverb::nextSlots()
{
    const int32_t at = m_iCombRead;
    if (m_iNextWrap < 0) {
        writeSlots(m_aSlots);
        // The first wrap after this entry (the slots take in those at it).
        m_iNextWrap = 0;
        while (m_iNextWrap < m_iWraps && m_aWraps[m_iNextWrap].at <= at)
            ++m_iNextWrap;
        if (m_iNextWrap == m_iWraps)
            m_iNextWrap = 0;
    } else {
        const std::ptrdiff_t k = m_iSlotsUsed;
        for (float*& slot : m_aSlots.comb)
            slot += kCombRingLanes * k;
        for (float*& slot : m_aSlots.allpass)
            slot += kAllpassRingLanes * k;
        for (int n = 0; n < m_iWraps && m_aWraps[m_iNextWrap].at == at; ++n) {
            const tWrap& wrap = m_aWraps[m_iNextWrap];
            if (wrap.allpass != 0)
                m_aSlots.allpass[wrap.slot] -= kAllpassRingLanes * m_iAllpassRing;
            else
                m_aSlots.comb[wrap.slot] -= kCombRingLanes * m_iCombRing;
            m_iNextWrap = m_iNextWrap + 1 < m_iWraps ? m_iNextWrap + 1 : 0;
        }
    }
    m_iSlotsUsed = 0;
    // 1 .. V: a next wrap at this entry is one cycle on.
    return ((m_aWraps[m_iNextWrap].at - at - 1) & (m_iCombRing - 1)) + 1;
}

inline void VaneFreeverb::preDelayFrames(const float* pairs, int n, float* delayed)
{
    alignas(16) float gained[2 * SanitizedPairs::c_iFrames];
    // The input gain's lane of the ramp, one sum a frame as the frames add
    // it; four frames' pairs in two vectors.
    float gain = m_aGains.current(0).lane(eInputGain);
    const float step = m_aGains.step(0).lane(eInputGain);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const float g0 = gain + step;
        const float g1 = g0 + step;
        const float g2 = g1 + step;
        gain = g2 + step;
        (Vec4(g0, g0, g1, g1) * Vec4::load(pairs + 2 * k)).store(gained + 2 * k);
        (Vec4(g2, g2, gain, gain) * Vec4::load(pairs + 2 * k + 4)).store(gained + 2 * k + 4);
    }
    for (; k < n; ++k) {
        gain += step;
        gained[2 * k] = gain * pairs[2 * k];
        gained[2 * k + 1] = gain * pairs[2 * k + 1];
    }
    // N samples; 0 behaves as 1.
    m_aPreDelay.pushAndRead(gained, n, m_iPreDelay > 0 ? m_iPreDelay : 1, delayed);
}

namespace {

// The comb lanes' damping low-passes and values over a stretch, as four
// four-lane vectors (any x86-64 processor).
class NarrowCombs {
public:
    NarrowCombs(const Vec4 (&state)[4], Vec4 readWeight, Vec4 storeWeight, Vec4 room)
        : m_vState{state[0], state[1], state[2], state[3]}, m_vReadWeight(readWeight), m_vStoreWeight(storeWeight),
          m_vRoom(room)
    {
    }
    // One frame: the eight lanes of ring r read at read[r] + at, their
    // values into v (16 floats, 32-byte aligned), and the sum of the four
    // vectors (0 + 0 + 1 + 2 + 3).
    Vec4 frame(const float* const* read, std::ptrdiff_t at, Vec4 y, float* v)
    {
        Vec4 sums;
        for (int g = 0; g < 4; ++g) {
            m_vState[g] = Vec4::load(read[g / 2] + 4 * (g % 2) + at) * m_vReadWeight + m_vState[g] * m_vStoreWeight;
            const Vec4 value = m_vState[g] * m_vRoom + y;
            value.store(v + 4 * g);
            sums += value;
        }
        return sums;
    }
    void save(Vec4 (&state)[4]) const
    {
        for (int g = 0; g < 4; ++g)
            state[g] = m_vState[g];
    }

private:
    Vec4 m_vState[4];
    Vec4 m_vReadWeight, m_vStoreWeight, m_vRoom;
};

// The same as two eight-lane vectors (AVX): every lane's operations and the
// sums' order as in NarrowCombs.
class WideCombs {
public:
    [[gnu::target("avx")]] WideCombs(const Vec4 (&state)[4], Vec4 readWeight, Vec4 storeWeight, Vec4 room)
        : m_vState{_mm256_set_m128(state[1], state[0]), _mm256_set_m128(state[3], state[2])},
          m_vReadWeight(_mm256_set_m128(readWeight, readWeight)),
          m_vStoreWeight(_mm256_set_m128(storeWeight, storeWeight)), m_vRoom(_mm256_set_m128(room, room))
    {
    }
    [[gnu::target("avx")]] Vec4 frame(const float* const* read, std::ptrdiff_t at, Vec4 y, float* v)
    {
        const __m256 input = _mm256_set_m128(y, y);
        __m256 value[2];
        for (int h = 0; h < 2; ++h) {
            m_vState[h] = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(read[h] + at), m_vReadWeight),
                                        _mm256_mul_ps(m_vState[h], m_vStoreWeight));
            value[h] = _mm256_add_ps(_mm256_mul_ps(m_vState[h], m_vRoom), input);
            _mm256_store_ps(v + 8 * h, value[h]);
        }
        Vec4 sums = Vec4() + Vec4(_mm256_castps256_ps128(value[0]));
        sums += Vec4(_mm256_extractf128_ps(value[0], 1));
        sums += Vec4(_mm256_castps256_ps128(value[1]));
        return sums + Vec4(_mm256_extractf128_ps(value[1], 1));
    }
    [[gnu::target("avx")]] void save(Vec4 (&state)[4]) const
    {
        for (int h = 0; h < 2; ++h) {
            state[2 * h] = _mm256_castps256_ps128(m_vState[h]);
            state[2 * h + 1] = _mm256_extractf128_ps(m_vState[h], 1);
        }
    }

private:
    __m256 m_vState[2];
    __m256 m_vReadWeight, m_vStoreWeight, m_vRoom;
};

} // namespace

// inline: the buffer loop below takes it in (code built position-independent
// does not inline a plain member).
template <class Combs>
inline void VaneFreeverb::processFrame(tFilters& filters, Combs& combs, Vec4& gains, Vec4 w1, Vec4 w2,
                                       Vec4 dry, const float* delayed, float& outL, float& outR,
                                       const tWriteSlots& slots, std::ptrdiff_t k)
{
    gains += m_aGains.step(0);

    // The pre-delayed gained input (L R L R), its width, then Treble.
    const __m128 pair = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(delayed));
    const Vec4 p = Vec4(kFreeverbInputGain) * Vec4(_mm_movelh_ps(pair, pair));
    const Vec4 x = w1 * p + w2 * Vec4::shuffle<1, 0, 3, 2>(p);
    const Vec4 y = Biquad::step(x, filters.s1, filters.s2, m_vB0, m_vB1, m_vB2, m_vNegA1, m_vNegA2);

    // Combs: two rings of eight lanes read at the common entry; each lane
    // writes its value its length ahead.
    alignas(32) float v[kCombLanes];
    const Vec4 sums = combs.frame(slots.comb + kCombRead, kCombRingLanes * k, y, v);
    for (int lane = 0; lane < kCombLanes; ++lane)
        slots.comb[lane][kCombRingLanes * k] = v[lane];
    // Left and right: lanes 0 + 2 and 1 + 3.
    const Vec4 sides = sums + Vec4(_mm_movehl_ps(sums, sums));

    // All-passes: 556 and 441 in the first vector, 341 and 225 in the
    // second; 441 takes 341's output of the previous sample.
    const Vec4 half(0.5f);
    const Vec4 a = _mm_movelh_ps(sides, filters.allpassCarry);
    const Vec4 out1 = Vec4::load(slots.allpass[kAllpassRead] + kAllpassRingLanes * k) - half * a;
    const Vec4 out2 = Vec4::load(slots.allpass[kAllpassRead + 1] + kAllpassRingLanes * k) - half * out1;
    alignas(16) float stored[kAllpassLanes];
    (a + half * out1).store(stored);
    (out1 + half * out2).store(stored + 4);
    for (int lane = 0; lane < kAllpassLanes; ++lane)
        slots.allpass[lane][kAllpassRingLanes * k] = stored[lane];
    filters.allpassCarry = out2;

    // Width at the output, the wet and dry mix.
    const Vec4 wide = w1 * Vec4::shuffle<2, 3, 2, 3>(out2) + w2 * Vec4::shuffle<3, 2, 3, 2>(out2);
    const Vec4 mixed = Vec4::splat<eWetGain>(gains) * wide + Vec4::splat<eDryGain>(gains) * dry;
    outL = mixed.first();
    outR = mixed.lane(1);
}

void VaneFreeverb::processBuffer(const float* const* in, float** out, int frames)
{
    if (m_aTickWatch.missedTick(frames, m_iControlPeriod))
        m_aGains.land();
    // A resume empties the rings before the block, not at the next tick.
    if (m_iCombRing != 0 && Handover::take(m_uResume) != 0)
        applyResume();
    if (CpuFeatures::hasAvx())
        runBufferAvx(in, out, frames);
    else
        runBuffer(in, out, frames);
}

// Runs of frames in which no ring position wraps: every lane writes the slot
// k entries on from the one of the run's first frame. The slots last across
// stretches and blocks until a position wraps.
template <class Combs>
inline void VaneFreeverb::runFrames(const float* const* in, float** out, int frames)
{
    SanitizedPairs input;
    alignas(16) float delayed[2 * SanitizedPairs::c_iFrames];
    input.forStretches(in, 0, frames, [&](int start, int n) {
        if (m_pCombRing == nullptr) {
            // Without rings, the dry path only.
            for (int i = 0; i < n; ++i) {
                m_aGains.advance();
                const float dry = m_aGains.currentLane(eDryGain);
                out[0][start + i] = dry * input.pairs()[2 * i];
                out[1][start + i] = dry * input.pairs()[2 * i + 1];
            }
            return;
        }
        preDelayFrames(input.pairs(), n, delayed);
        tFilters filters = m_aFilters;
        Combs combs(filters.combStore, m_vReadWeight, m_vStoreWeight, m_vRoom);
        Vec4 gains = m_aGains.current(0);
        // The width's weights, locals of the stretch (the rings' stores
        // might reach the member, so the frames would read it anew).
        const Vec4 w1 = Vec4::splat<0>(m_vWidth);
        const Vec4 w2 = Vec4::splat<2>(m_vWidth);
        for (int i = 0; i < n;) {
            if (m_iSlotFrames == 0)
                m_iSlotFrames = nextSlots();
            const int run = std::min(n - i, m_iSlotFrames);
            const std::ptrdiff_t used = m_iSlotsUsed;
            for (int j = 0; j < run; ++j, ++i)
                processFrame(filters, combs, gains, w1, w2, input.pair(i), delayed + 2 * i, out[0][start + i],
                             out[1][start + i], m_aSlots, used + j);
            m_iSlotsUsed += run;
            m_iSlotFrames -= run;
            m_iCombRead = (m_iCombRead + run) & (m_iCombRing - 1);
            m_iAllpassRead = (m_iAllpassRead + run) & (m_iAllpassRing - 1);
        }
        combs.save(filters.combStore);
        m_aFilters = filters;
        m_aGains.setCurrentVector(0, gains);
    });
}

[[gnu::flatten]] void VaneFreeverb::runBuffer(const float* const* in, float** out, int frames)
{
    runFrames<NarrowCombs>(in, out, frames);
}

[[gnu::target("avx"), gnu::flatten]] void VaneFreeverb::runBufferAvx(const float* const* in, float** out, int frames)
{
    runFrames<WideCombs>(in, out, frames);
}

} // namespace QZ::DSP
