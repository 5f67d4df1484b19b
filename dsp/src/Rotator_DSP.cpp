#include "dsp/src/Rotator_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FilterTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double kRotorRampSeconds = 0.02;

// Speeds: slow 0 .. 1.44 Hz; fast from 1.44 Hz up by 10.36 (treble) or
// 9.56 Hz (bass).
constexpr float kSlowestFast = 1.44f;
constexpr float kTrebleFastRange = 10.36f;
constexpr float kBassFastRange = 9.56f;

// A rotor's speed follows its target through a one-pole smoother at the
// rotor tick rate: 6.283 / 110.145 times the corner frequency, the note
// 90x - 90 (treble) or 90x - 121 (bass).
constexpr float kAccelerationScale = 0.05704299f;
constexpr float kAccelNoteRange = 90.0f;
constexpr float kTrebleAccelLowest = -90.0f;
constexpr float kBassAccelLowest = -121.0f;

// Curve units per turn over rotor ticks per second: 128 / 110.145.
constexpr float kPhasePerHz = 1.16210449f;
// A parked rotor is pulled to where the midpoint of its read points is entry
// 32, next to the nearest point of the curve (time constant about 0.53 s).
constexpr float kParkPull = -0.0171128977f;
constexpr float kParkIndex = 32.0f;
// The smoothers' tiny offsets keep their states away from exact zeros.
constexpr float kRotorNudge = 1e-12f;

// One rotor tick lasts 1000 / 110.145 ms.
constexpr float kRotorTickMs = 9.0789414f;
constexpr float kLfoRampOvershoot = 1.001f;

// Tap gains: treble and bass level at balance 1 and 0; cross taps have 0.4
// of the direct tap of the other read point.
constexpr float kTrebleLevel = 1.26532f;
constexpr float kBassLevel = 0.58492f;
constexpr float kCrossShare = 0.4f;

// Tap delays in ms around which the LFO values swing by the depth: direct,
// cross, direct, cross.
const Vec4 kTrebleBase(0.44f, 1.54f, 0.44f, 1.54f);
const Vec4 kBassBase(0.4f, 1.62f, 0.4f, 1.62f);
const Vec4 kTapSigns(1.0f, -1.0f, 1.0f, -1.0f);
constexpr float kTrebleDepth = 0.44f;
constexpr float kBassDepth = 0.4f;

// Treble tone low-passes (damping 0.56): centres 2800 and 2350 Hz, swung by
// 0.3 of that, all held below 1.1629.
constexpr float kToneDamping = 0.56f;
constexpr float kToneLimit = 1.1629f;
constexpr float kToneCentre0 = 2800.0f;
constexpr float kToneCentre1 = 2350.0f;
constexpr float kToneSwingShare = 0.3f;

// Cabinet peaks: band gains on the crossover's high and low parts.
constexpr float kTreblePeakGain = 3.467f;
constexpr float kBassPeakGain = 6.08f;

// Filter-table settings (resonance, note) of the crossover and the peaks.
struct tNotch {
    float fResonance;
    float fNote;
};
constexpr tNotch kCrossoverNotch = {0.5f, 79.0f};
constexpr tNotch kBassPeakNotch = {0.69f, 59.2f};
constexpr tNotch kTreblePeakNotch = {0.7f, 95.0f};

std::array<float, Rotator::kCurveLength> makeLeslieCurve()
{
    // Distance from a listening point to a source on a circle of radius 0.4
    // (listening distance 1), scaled to -1 (nearest, entry 31) .. +1.
    std::array<float, Rotator::kCurveLength> curve{};
    for (int i = 0; i < Rotator::kCurveLength; ++i) {
        const double angle = 2.0 * M_PI * (i - 31) / Rotator::kCurveLength;
        curve[static_cast<size_t>(i)] = static_cast<float>((std::sqrt(1.16 - 0.8 * std::cos(angle)) - 1.0) / 0.4);
    }
    return curve;
}

const std::array<float, Rotator::kCurveLength>& leslieCurve()
{
    static const std::array<float, Rotator::kCurveLength> curve = makeLeslieCurve();
    return curve;
}

// Into [-64, 64) by one turn at most.
float rotorWrapHalf(float e)
{
    if (e >= 64.0f)
        return e - 128.0f;
    if (e < -64.0f)
        return e + 128.0f;
    return e;
}

// Into [0, 128) by one turn at most (a parked rotor may land just below 0).
float rotorWrapTurn(float phase)
{
    if (phase >= 128.0f)
        return phase - 128.0f;
    if (phase < 0.0f)
        return phase + 128.0f;
    return phase;
}

void notchCoefficients(const tNotch& notch, float scale, float& frequency, float& damping)
{
    int32_t row = 0, column = 0;
    float rowFraction = 0.0f, columnFraction = 0.0f;
    FilterTable::getNotchFiltResCoeffs(notch.fResonance, row, rowFraction);
    FilterTable::getNotchFiltPitchCoeffs(notch.fNote, column, columnFraction, scale);
    FilterTable::calcNotchFiltCoeffs(column, columnFraction, row, rowFraction, frequency, damping);
}

// Inputs arrive as 0..1; anything else is held there, NaN reads as 0.
float rotorUnit(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

const float* const Rotator::s_pLeslieLfo = leslieCurve().data();

float Rotator::leslieAt(float phase)
{
    const float* curve = leslieCurve().data();
    const float x = phase > 0.0f ? (phase < 128.0f ? phase : 0.0f) : 0.0f;
    const int32_t i = static_cast<int32_t>(x);
    const int32_t j = i + 1 < kCurveLength ? i + 1 : 0;
    return curve[i] + (x - static_cast<float>(i)) * (curve[j] - curve[i]);
}

bool Rotator::init()
{
    m_aSettings = tSettings();
    m_uPending = 0;
    m_bFast = false;
    m_fTrebleTarget = m_fBassTarget = 0.0f;
    m_fTrebleAccel = m_fBassAccel = 0.0f;
    m_fTrebleSpread = m_fBassSpread = 0.5f;
    m_fTrebleSpeed = m_fBassSpeed = 0.0f;
    m_fTreblePhase = m_fBassPhase = 0.0f;
    m_fRotorAccumulator = 1.0f;
    m_vLfo = m_vLfoStep = Vec4::zero();
    m_bCabinetTone = true;
    m_fBalance = m_fPan = m_fCloseness = 0.0f;
    m_iGainCountdown = 0;
    m_aTrebleGains.clear();
    m_aBassGains.clear();
    m_fWetTarget = m_fWet = m_fWetIncrement = 0.0f;
    m_bWetChanged = false;
    m_aWetClock.clear();
    m_iTrebleWrite = m_iBassWrite = 0;
    clearAudioState();
    return EffectBase::init();
}

void Rotator::clearAudioState()
{
    std::fill(std::begin(m_fTrebleLine), std::end(m_fTrebleLine), 0.0f);
    std::fill(std::begin(m_fBassLine), std::end(m_fBassLine), 0.0f);
    m_vToneBand = m_vToneLow = Vec4::zero();
    m_fCrossoverLow = m_fCrossoverBand = 0.0f;
    m_fTreblePeakLow = m_fTreblePeakBand = 0.0f;
    m_fBassPeakLow = m_fBassPeakBand = 0.0f;
}

void Rotator::resume()
{
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    m_fWet = m_fWetTarget;
    m_fWetIncrement = 0.0f;
    m_bWetChanged = false;
    m_aWetClock.clear(); // no wet ramp running
    m_aWetClock.setLength(m_aTrebleGains.clock().length(), m_iControlPeriod);
    clearAudioState();
    EffectBase::resume();
}

void Rotator::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    const int32_t period = m_iControlPeriod > 0 ? m_iControlPeriod : 0;
    m_fSamplesPerMs = 0.001f * rate;
    m_fOmega = rate > 0.0f ? OnePole::c_fTwoPi * (1.0f / rate) : 0.0f;

    const float c0 = std::min(kToneCentre0 * m_fOmega, kToneLimit);
    const float c1 = std::min(kToneCentre1 * m_fOmega, kToneLimit);
    const float s0 = std::min(kToneSwingShare * kToneCentre0 * m_fOmega, kToneLimit - c0);
    const float s1 = std::min(kToneSwingShare * kToneCentre1 * m_fOmega, kToneLimit - c1);
    m_vToneCentre = Vec4(c0, c1, c0, c1);
    m_vToneSwing = Vec4(s0, s1, s0, s1);

    m_fRotorTickStep = rate > 0.0f ? (static_cast<float>(period) / rate) * kRotorTickRate : 0.0f;
    // The LFO values ramp over one rotor tick of samples; a control period
    // longer than that (when rotor ticks come once per control tick) is
    // ramped over whole, so that a ramp never runs on far past its value.
    const float tickSamples = std::max(std::trunc(kRotorTickMs * m_fSamplesPerMs + 0.5f), static_cast<float>(period));
    m_fLfoRampFactor = tickSamples >= 1.0f ? kLfoRampOvershoot / tickSamples : 0.0f;

    std::fill(std::begin(m_fTrebleLine), std::end(m_fTrebleLine), 0.0f);
    std::fill(std::begin(m_fBassLine), std::end(m_fBassLine), 0.0f);
    m_vToneBand = m_vToneLow = Vec4::zero();

    notchCoefficients(kCrossoverNotch, m_fOmega, m_fCrossoverF, m_fCrossoverD);
    notchCoefficients(kBassPeakNotch, m_fOmega, m_fBassPeakF, m_fBassPeakD);
    notchCoefficients(kTreblePeakNotch, m_fOmega, m_fTreblePeakF, m_fTreblePeakD);

    m_aTrebleGains.setDuration(kRotorRampSeconds, rate, period);
    m_aBassGains.setDuration(kRotorRampSeconds, rate, period);
    m_aWetClock.setDuration(kRotorRampSeconds, rate, period);
}

template <class T>
void Rotator::setInput(T& field, T value, uint32_t bits)
{
    Handover::set(field, value, m_uPending, bits);
}

void Rotator::setParamSlowFast(float x) { setInput(m_aSettings.uFast, x > 0.5f ? 1u : 0u, ePendingSettings); }
void Rotator::setParamTrblSlow(float x) { setInput(m_aSettings.fTrebleSlow, kSlowestFast * rotorUnit(x), ePendingSettings); }
void Rotator::setParamBassSlow(float x) { setInput(m_aSettings.fBassSlow, kSlowestFast * rotorUnit(x), ePendingSettings); }

void Rotator::setParamTrblFast(float x)
{
    setInput(m_aSettings.fTrebleFast, kTrebleFastRange * rotorUnit(x) + kSlowestFast, ePendingSettings);
}

void Rotator::setParamBassFast(float x)
{
    setInput(m_aSettings.fBassFast, kBassFastRange * rotorUnit(x) + kSlowestFast, ePendingSettings);
}

void Rotator::setParamTrblAccel(float x)
{
    const float corner = ExpTable::getFreqFromPitch(kAccelNoteRange * rotorUnit(x) + kTrebleAccelLowest);
    setInput(m_aSettings.fTrebleAccel, kAccelerationScale * corner, ePendingSettings);
}

void Rotator::setParamBassAccel(float x)
{
    const float corner = ExpTable::getFreqFromPitch(kAccelNoteRange * rotorUnit(x) + kBassAccelLowest);
    setInput(m_aSettings.fBassAccel, kAccelerationScale * corner, ePendingSettings);
}

void Rotator::setParamTrblSpread(float x) { setInput(m_aSettings.fTrebleSpread, 64.0f * rotorUnit(x), ePendingSettings); }
void Rotator::setParamBassSpread(float x) { setInput(m_aSettings.fBassSpread, 64.0f * rotorUnit(x), ePendingSettings); }
void Rotator::setParamBalance(float x) { setInput(m_aSettings.fBalance, rotorUnit(x), ePendingSettings | ePendingGains); }
void Rotator::setParamPan(float x) { setInput(m_aSettings.fPan, rotorUnit(x), ePendingSettings | ePendingGains); }

void Rotator::setParamDistance(float x)
{
    setInput(m_aSettings.fCloseness, 1.0f - rotorUnit(x), ePendingSettings | ePendingGains);
}

void Rotator::setParamCabinetTone(float x) { setInput(m_aSettings.uCabinetTone, x > 0.5f ? 1u : 0u, ePendingSettings); }
void Rotator::setParamWet(float x) { setInput(m_aSettings.fWet, rotorUnit(x), ePendingWet); }

// A speed setter of the mode not in use changes only the stored speed: the
// targets are always the speeds of the selected mode.
void Rotator::applySettings(uint32_t bits)
{
    m_bFast = Handover::get(m_aSettings.uFast) != 0;
    m_fTrebleTarget = Handover::get(m_bFast ? m_aSettings.fTrebleFast : m_aSettings.fTrebleSlow);
    m_fBassTarget = Handover::get(m_bFast ? m_aSettings.fBassFast : m_aSettings.fBassSlow);
    m_fTrebleAccel = Handover::get(m_aSettings.fTrebleAccel);
    m_fBassAccel = Handover::get(m_aSettings.fBassAccel);
    m_fTrebleSpread = Handover::get(m_aSettings.fTrebleSpread);
    m_fBassSpread = Handover::get(m_aSettings.fBassSpread);
    m_bCabinetTone = Handover::get(m_aSettings.uCabinetTone) != 0;
    m_fBalance = Handover::get(m_aSettings.fBalance);
    m_fPan = Handover::get(m_aSettings.fPan);
    m_fCloseness = Handover::get(m_aSettings.fCloseness);
    if ((bits & ePendingGains) != 0)
        m_iGainCountdown = 0;
    if ((bits & ePendingWet) != 0) {
        m_fWetTarget = Handover::get(m_aSettings.fWet);
        m_bWetChanged = true;
    }
}

void Rotator::startSmooth()
{
    m_bWetChanged = false;
    const float square = rampIncrement(m_fWetIncrement, m_fWetTarget, m_fWet, m_aWetClock.factor());
    m_aWetClock.start(square > 0.0f);
}

void Rotator::endSmooth()
{
    m_fWet = m_fWetTarget;
    m_fWetIncrement = 0.0f;
}

void Rotator::onControlRate()
{
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    if (m_bWetChanged)
        startSmooth();
    else if (m_aWetClock.countDown())
        endSmooth();
    rampTapGains();
    // At most one rotor tick per control tick while a control period is
    // shorter than a rotor tick (every period up to 400 samples at 44.1 kHz);
    // longer periods run as many as are due.
    m_fRotorAccumulator -= m_fRotorTickStep;
    while (m_fRotorAccumulator < 0.0f) {
        m_fRotorAccumulator += 1.0f;
        rotorTick();
    }
}

// Every ramp length plus one ticks the targets are recomputed from balance,
// pan and closeness; the ramp lands on them after its length. The cross taps
// and the depths aim at the direct gains as they stand at the recompute, so
// they settle one recompute later.
void Rotator::rampTapGains()
{
    if (m_iGainCountdown > 0) {
        --m_iGainCountdown;
        m_aTrebleGains.tick();
        m_aBassGains.tick();
        return;
    }
    m_iGainCountdown = m_aTrebleGains.clock().length();
    const float bal = m_fBalance, pan = m_fPan, cl = m_fCloseness;
    const Vec4 g = m_aTrebleGains.current(0);
    const Vec4 h = m_aBassGains.current(0);
    const float gt[8] = {bal * kTrebleLevel * (1.0f - pan), kCrossShare * g.lane(2), bal * pan * kTrebleLevel,
                         kCrossShare * g.lane(0), cl * g.lane(0), -cl * g.lane(1), cl * g.lane(2), -cl * g.lane(3)};
    const float ht[8] = {pan * (1.0f - bal) * kBassLevel, kCrossShare * h.lane(2), (1.0f - pan) * (1.0f - bal) * kBassLevel,
                         kCrossShare * h.lane(0), cl * h.lane(0), -cl * h.lane(1), cl * h.lane(2), -cl * h.lane(3)};
    for (int lane = 0; lane < 8; ++lane) {
        m_aTrebleGains.setTargetOnly(lane, gt[lane]);
        m_aBassGains.setTargetOnly(lane, ht[lane]);
    }
    m_aTrebleGains.requestStart();
    m_aBassGains.requestStart();
    m_aTrebleGains.tick();
    m_aBassGains.tick();
}

void Rotator::rotorTick()
{
    m_fTrebleSpeed += (m_fTrebleTarget - m_fTrebleSpeed) * m_fTrebleAccel + kRotorNudge;
    m_fBassSpeed += (m_fBassTarget - m_fBassSpeed) * m_fBassAccel + kRotorNudge;
    if (m_fTrebleTarget == 0.0f) {
        const float e = rotorWrapHalf(m_fTreblePhase + 0.5f * m_fTrebleSpread - kParkIndex);
        m_fTreblePhase = rotorWrapTurn(m_fTreblePhase + kParkPull * e - kRotorNudge);
    }
    if (m_fBassTarget == 0.0f) {
        const float e = rotorWrapHalf(m_fBassPhase - 0.5f * m_fBassSpread - kParkIndex);
        m_fBassPhase = rotorWrapTurn(m_fBassPhase + kParkPull * e - kRotorNudge);
    }
    m_fTreblePhase = rotorWrapTurn(m_fTreblePhase + m_fTrebleSpeed * kPhasePerHz);
    m_fBassPhase = rotorWrapTurn(m_fBassPhase + m_fBassSpeed * kPhasePerHz);
    const Vec4 next(leslieAt(m_fTreblePhase), leslieAt(rotorWrapTurn(m_fTreblePhase + m_fTrebleSpread)),
                    leslieAt(m_fBassPhase), leslieAt(rotorWrapTurn(m_fBassPhase - m_fBassSpread)));
    m_vLfoStep = (next - m_vLfo) * Vec4(m_fLfoRampFactor);
}

void Rotator::processBuffer(const float* const* in, float** out, int frames)
{
    StereoLoop::run(in, out, frames, m_fSamplesPerMs > 0.0f, [this](float a, float b, float& left, float& right) {
        step(Sanitize::sample(a), Sanitize::sample(b), left, right);
    });
}

namespace {

// Four taps of one line, relative to the position just written (w):
// 1 + d samples back, read linearly.
Vec4 rotorTaps(const float* line, int32_t w, Vec4 delays)
{
    alignas(16) float d[4];
    alignas(16) float r[4];
    delays.store(d);
    for (int k = 0; k < 4; ++k) {
        const float whole = std::floor(d[k]);
        const int32_t i = static_cast<int32_t>(whole);
        const float a = line[(w - 1 - i) & (Rotator::kLineLength - 1)];
        const float b = line[(w - 2 - i) & (Rotator::kLineLength - 1)];
        r[k] = a + (d[k] - whole) * (b - a);
    }
    return Vec4::load(r);
}

// A cabinet peak: a resonator whose band output is close to its input at the
// centre frequency.
float rotorPeak(float x, float f, float damping, float& band, float& low)
{
    band += f * (damping * (x - band) - low);
    low += f * band + kRotorNudge;
    return band;
}

} // namespace

void Rotator::step(float x0, float x1, float& y0, float& y1)
{
    float trebleIn = x1;
    float bassIn = x0;
    if (m_bCabinetTone) {
        const float hi = StateVariable::step(x0 + x1, m_fCrossoverBand, m_fCrossoverLow, m_fCrossoverF, m_fCrossoverD);
        m_fCrossoverLow += kRotorNudge;
        trebleIn = hi + kTreblePeakGain * rotorPeak(hi, m_fTreblePeakF, m_fTreblePeakD, m_fTreblePeakBand, m_fTreblePeakLow);
        bassIn = m_fCrossoverLow +
                 kBassPeakGain * rotorPeak(m_fCrossoverLow, m_fBassPeakF, m_fBassPeakD, m_fBassPeakBand, m_fBassPeakLow);
    }
    m_fTrebleLine[m_iTrebleWrite] = trebleIn;
    m_fBassLine[m_iBassWrite] = bassIn;

    m_fWet += m_fWetIncrement;
    m_aTrebleGains.advance();
    m_aBassGains.advance();
    m_vLfo += m_vLfoStep;

    const int32_t wt = m_iTrebleWrite;
    const int32_t wb = m_iBassWrite;
    m_iTrebleWrite = (wt + 1) & (kLineLength - 1);
    m_iBassWrite = (wb + 1) & (kLineLength - 1);

    const __m128 lfo = m_vLfo.get();
    const Vec4 vTreble = _mm_shuffle_ps(lfo, lfo, _MM_SHUFFLE(1, 1, 0, 0)); // A, A, B, B
    const Vec4 vBass = _mm_shuffle_ps(lfo, lfo, _MM_SHUFFLE(3, 3, 2, 2));
    const Vec4 spm(m_fSamplesPerMs);

    const Vec4 rt = rotorTaps(m_fTrebleLine, wt, spm * (kTrebleBase + kTapSigns * Vec4(kTrebleDepth) * vTreble));
    const Vec4 xt = rt * (m_aTrebleGains.current(0) - m_aTrebleGains.current(1) * vTreble);
    StateVariable::step(xt, m_vToneBand, m_vToneLow, m_vToneCentre - m_vToneSwing * vTreble, Vec4(kToneDamping));

    const Vec4 rb = rotorTaps(m_fBassLine, wb, spm * (kBassBase + kTapSigns * Vec4(kBassDepth) * vBass));
    const Vec4 bass = rb * (m_aBassGains.current(0) - m_aBassGains.current(1) * vBass);

    alignas(16) float t[4];
    alignas(16) float b[4];
    m_vToneLow.store(t);
    bass.store(b);
    const float cross = t[1] + t[3] + b[1] + b[3];
    const float left = t[0] + b[0] + cross;
    const float right = t[2] + b[2] + cross;
    y0 = x0 + (left - x0) * m_fWet;
    y1 = x1 + (right - x1) * m_fWet;
}

} // namespace QZ::DSP
