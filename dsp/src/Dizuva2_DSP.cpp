#include "dsp/src/Dizuva2_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"
#include "gp/src/Common/Rounding_GP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

// Smoothed values reach their targets over about 20 ms.
constexpr double kPitchRampSeconds = 0.02;

// Pitch a semitones becomes the table value at 5 (a - 36.3763) + 1381.8816:
// the frequency of note a - 36.3763, which is 2^(a/12) Hz.
constexpr float kPitchUnityNote = 36.3763f;

// The crossing detectors' band-pass sits at note 20 (25.957 Hz): entry
// 1381.8816 + 5 x 20 of the exponential table.
constexpr float kDetectorNoteIndex = 1481.8816f;

// Window gains: the parabola (phase^2 - 1) x sign moved up by just under a
// half, so that the two gains of a channel sum to 0.9998 and each dips just
// below 0 once per window period (where its tap jumps).
constexpr float kWindowOffset = 0.4999f;

// A sweep covers 98 % of twice the centre delay; slower windows than 0.01 Hz
// (a 100 s period) are held there, which also covers r = 1.
constexpr float kSweepShare = 0.98f;
constexpr float kSlowestWindow = 0.01f;
// ms of delay change per second at slope 1 - r = 1, over the window factor 4.
constexpr float kSweepSpeedScale = 500.0f;

// A landing tap's offset beyond one centre period is held to 10 ms.
constexpr float kLongestSyncOffset = 10.0f;

// The mix law G(u) = 1 - 1.26795 u + 0.26795 u^2, in its factored form
// (1 - u)(1 - 0.26795 u), which is exactly 0 at u = 1: wet 0 passes the input
// unchanged and wet 1 leaves no dry signal.
float pitchMixCurve(float u)
{
    return (1.0f - u) * (1.0f - 0.26795f * u);
}

// Inputs arrive as 0..1; anything else is held there, NaN reads as 0.
float pitchUnit(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

} // namespace

float Dizuva2::semitonesOf(float x)
{
    const float k = 48.0f * pitchUnit(x) - 24.0f;
    return static_cast<float>(std::clamp(QZ::GP::roundHalfEvenToInt32(static_cast<double>(k)), -24, 24));
}

float Dizuva2::centreMsOf(float x)
{
    return ExpTable::getGainFromDB(40.0f * pitchUnit(x) + 10.0f);
}

float Dizuva2::dryGainOf(float x)
{
    const float v = pitchUnit(x);
    return pitchMixCurve(v * v);
}

float Dizuva2::wetGainOf(float x)
{
    const float v = 1.0f - pitchUnit(x);
    return pitchMixCurve(v * v);
}

int32_t Dizuva2::delayFramesFor(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 0;
    const float samplesPerMs = 0.001f * sampleRate;
    const double second = 1000.0 * static_cast<double>(samplesPerMs);
    const int octaves = second >= 1.0 ? static_cast<int>(std::log(second) / std::log(2.0)) : 0;
    return int32_t{1} << (std::min(octaves, 20) + 1);
}

void Dizuva2::setDelayStorage(float* storage, int32_t frames)
{
    m_pStorage = storage;
    m_iStorageFrames = storage != nullptr && frames > 0 ? frames : 0;
    m_aLine.attach(m_pStorage, std::min(delayFramesFor(m_fSampleRate), m_iStorageFrames));
}

bool Dizuva2::init()
{
    m_aSettings = tSettings();
    m_aSettings.fCentre = 1990.0f * 0.5f + 10.0f;
    m_uPending = ePendingSettings;
    m_aRamp.clear();
    m_fPhaseIncrement = 0.0f;
    std::fill(std::begin(m_iDetectorDelay), std::end(m_iDetectorDelay), 0);
    return EffectBase::init();
}

void Dizuva2::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    m_aRamp.setDuration(kPitchRampSeconds, rate, m_iControlPeriod);
    m_fSamplesPerMs = 0.001f * rate;
    m_fPhaseScale = rate > 0.0f ? 4.0f / rate : 0.0f;
    m_fMsPerSample = rate > 0.0f ? 1000.0f / rate : 0.0f;
    m_fDetectorCoeff = rate > 0.0f ? OnePole::c_fTwoPi * ExpTable::getValue(kDetectorNoteIndex) / rate : 0.0f;
    setDelayStorage(m_pStorage, m_iStorageFrames);
    m_aLine.clear();
    // The geometry is in samples: recompute it at the new rate.
    Handover::take(m_uPending);
    applySettings();
}

void Dizuva2::resume()
{
    if (Handover::take(m_uPending) != 0)
        applySettings();
    m_vDetectorLow = m_vDetectorBand = Vec4::zero();
    std::fill(std::begin(m_iDetectorArmed), std::end(m_iDetectorArmed), 0);
    std::fill(std::begin(m_fSinceCrossing), std::end(m_fSinceCrossing), 0.0f);
    std::fill(std::begin(m_fPeriod), std::end(m_fPeriod), 0.0f);
    std::fill(std::begin(m_iTapArmed), std::end(m_iTapArmed), 0);
    std::fill(std::begin(m_fSyncOffset), std::end(m_fSyncOffset), 0.0f);
    placeTapsAtSweepStart();
    m_fWetSum[0] = m_fWetSum[1] = 0.0f;
    m_fPhase = 0.0f;
    m_fWindowSign = 0.5f;
    m_aLine.clear();
    EffectBase::resume();
}

template <class T>
void Dizuva2::setInput(T& field, T value)
{
    Handover::set(field, value, m_uPending, ePendingSettings);
}

void Dizuva2::setParamPedal(float x) { setInput(m_aSettings.fPedal, pitchUnit(x)); }
void Dizuva2::setParamMinPitchShift(float x) { setInput(m_aSettings.fLowerShift, semitonesOf(x)); }
void Dizuva2::setParamMaxPitchShift(float x) { setInput(m_aSettings.fUpperShift, semitonesOf(x)); }
void Dizuva2::setParamMinDetune(float x) { setInput(m_aSettings.fLowerDetune, 2.0f * pitchUnit(x) - 1.0f); }
void Dizuva2::setParamMaxDetune(float x) { setInput(m_aSettings.fUpperDetune, 2.0f * pitchUnit(x) - 1.0f); }
void Dizuva2::setParamDizuvaDelay(float x) { setInput(m_aSettings.fCentre, centreMsOf(x)); }
void Dizuva2::setParamDelay(float x) { setInput(m_aSettings.fCentre, 1990.0f * pitchUnit(x) + 10.0f); }
void Dizuva2::setParamWet(float x) { setInput(m_aSettings.fMix, pitchUnit(x)); }
void Dizuva2::setParamFeedback(float x) { setInput(m_aSettings.fFeedback, pitchUnit(x)); }

void Dizuva2::applySettings()
{
    const float mix = Handover::get(m_aSettings.fMix);
    m_aRamp.setTargetOnly(eDry, dryGainOf(mix));
    m_aRamp.setTargetOnly(eWet, wetGainOf(mix));
    m_aRamp.setTargetOnly(eFeedback, Handover::get(m_aSettings.fFeedback));
    m_fCentre = Handover::get(m_aSettings.fCentre);
    calcPitchShift();
    m_aRamp.requestStart();
}

void Dizuva2::calcPitchShift()
{
    m_fLowerShift = Handover::get(m_aSettings.fLowerShift);
    m_fUpperShift = Handover::get(m_aSettings.fUpperShift);
    const float lo = m_fLowerShift + Handover::get(m_aSettings.fLowerDetune);
    const float hi = m_fUpperShift + Handover::get(m_aSettings.fUpperDetune);
    const float a = lo + (hi - lo) * Handover::get(m_aSettings.fPedal);
    m_fRatio = ExpTable::getValue(ExpTable::kEntriesPerSemitone * (a - kPitchUnityNote) + ExpTable::kPitchOffset);
    m_aRamp.setTargetOnly(eSlope, 1.0f - m_fRatio);
    const float d = kSweepSpeedScale * (1.0f - m_fRatio);
    m_fSweepSign = d >= 0.0f ? 1.0f : -1.0f;
    m_fSweepSpeed = std::fabs(d);
    calcDelayTime();
}

void Dizuva2::calcDelayTime()
{
    m_fWindowFrequency = std::max((1.0f / (kSweepShare * m_fCentre)) * m_fSweepSpeed, kSlowestWindow);
    m_fPhaseIncrement = m_fWindowFrequency * m_fPhaseScale;
    m_fSweepStart = m_fCentre - (1.0f / m_fWindowFrequency) * m_fSweepSpeed * m_fSweepSign;
    const auto whole = [this](float ms) {
        return NearestRounding::apply(
            [](float time, float perMs) { return static_cast<int32_t>(std::floor(time * perMs)); }, ms,
            m_fSamplesPerMs);
    };
    m_iDetectorDelay[0] = m_iDetectorDelay[2] = whole(m_fSweepStart);
    m_iDetectorDelay[1] = m_iDetectorDelay[3] = whole(m_fCentre);
}

void Dizuva2::placeTapsAtSweepStart()
{
    const float t = m_fSweepStart * m_fSamplesPerMs;
    const float whole = std::floor(t);
    for (int k = 0; k < 4; ++k) {
        m_iWhole[k] = static_cast<int32_t>(whole);
        m_fFraction[k] = t - whole;
    }
}

float Dizuva2::doDelaySync_TriggerOf(float a, float b, float c, float d, float e)
{
    const float o = b + a - d;
    if (o - e > 0.0f)
        return std::min(o - e, kLongestSyncOffset);
    if (o > 0.0f)
        return o;
    return std::max(o + c, 0.0f);
}

float Dizuva2::windowGain(int k) const
{
    const float w = (m_fPhase * m_fPhase - 1.0f) * m_fWindowSign;
    return ((k & 1) == 0 ? w : -w) + kWindowOffset;
}

void Dizuva2::onControlRate()
{
    if (Handover::take(m_uPending) != 0)
        applySettings();
    m_aRamp.tick();
}

void Dizuva2::processBuffer(const float* const* in, float** out, int frames)
{
    const bool ready = m_aLine.isAttached() && m_fSamplesPerMs > 0.0f;
    StereoLoop::run(in, out, frames, ready, [this](float a, float b, float& left, float& right) {
        step(Sanitize::sample(a), Sanitize::sample(b), left, right);
    });
}

// Each detector band-passes the delayed signal at its position (sweep start
// or centre, per channel) and times its upward zero crossings.
void Dizuva2::detectCrossings()
{
    const Vec4 x(m_aLine.at(m_iDetectorDelay[0], 0), m_aLine.at(m_iDetectorDelay[1], 0),
                 m_aLine.at(m_iDetectorDelay[2], 1), m_aLine.at(m_iDetectorDelay[3], 1));
    const Vec4 c(m_fDetectorCoeff);
    const Vec4 h = x - m_vDetectorLow;
    m_vDetectorLow += c * h;
    m_vDetectorBand += c * (h - m_vDetectorBand);
    alignas(16) float band[4];
    m_vDetectorBand.store(band);
    for (int k = 0; k < 4; ++k) {
        if (band[k] <= 0.0f) {
            m_iDetectorArmed[k] = 0;
        } else if (m_iDetectorArmed[k] == 0) {
            m_iDetectorArmed[k] = 1;
            m_fPeriod[k] = m_fSinceCrossing[k];
            m_fSinceCrossing[k] = 0.0f;
        }
        m_fSinceCrossing[k] += m_fMsPerSample;
    }
}

// A tap whose gain rises above 0 again lands at the sweep start plus the
// offset that meets its partner's point of the waveform cycle. A tap's gain
// is lowest where the window phase passes 0; when the phase steps over the
// short stretch where the gain is at or below 0 (fast windows: more than
// 0.028 a sample), the tap that is still armed there jumps at the crossing,
// so that no tap sweeps on past the end of its sweep.
void Dizuva2::jumpTaps(const float* gains, bool phaseCrossedZero)
{
    for (int k = 0; k < 4; ++k) {
        if (gains[k] <= 0.0f) {
            m_iTapArmed[k] = 0;
            continue;
        }
        const bool missedMinimum = phaseCrossedZero && gains[k] < kWindowOffset;
        if (m_iTapArmed[k] != 0 && !missedMinimum)
            continue;
        m_iTapArmed[k] = 1;
        const int start = k & 2;
        const int centre = start + 1;
        m_fSyncOffset[k] = doDelaySync_TriggerOf(m_fSyncOffset[k ^ 1], m_fSinceCrossing[start], m_fPeriod[start],
                                                 m_fSinceCrossing[centre], m_fPeriod[centre]);
        const float t = (m_fSyncOffset[k] + m_fSweepStart) * m_fSamplesPerMs;
        const float whole = std::floor(t);
        m_iWhole[k] = static_cast<int32_t>(whole);
        m_fFraction[k] = t - whole;
    }
}

void Dizuva2::step(float xL, float xR, float& yL, float& yR)
{
    m_aRamp.advance();
    alignas(16) float g[4];
    m_aRamp.current(0).store(g);
    const float dry = g[eDry], wet = g[eWet], slope = g[eSlope], feedback = g[eFeedback];

    const bool wasNegative = m_fPhase < 0.0f;
    m_fPhase += m_fPhaseIncrement;
    if (m_fPhase > 1.0f) {
        m_fPhase -= 2.0f;
        m_fWindowSign = -m_fWindowSign;
    }
    const float w = (m_fPhase * m_fPhase - 1.0f) * m_fWindowSign;
    const float gains[4] = {w + kWindowOffset, -w + kWindowOffset, w + kWindowOffset, -w + kWindowOffset};

    detectCrossings();
    jumpTaps(gains, wasNegative && m_fPhase >= 0.0f);

    const float frame[2] = {xL + feedback * m_fWetSum[0], xR + feedback * m_fWetSum[1]};
    for (int k = 0; k < 4; ++k) {
        m_fFraction[k] += slope;
        const float carry = std::floor(m_fFraction[k]);
        m_iWhole[k] += static_cast<int32_t>(carry);
        m_fFraction[k] -= carry;
    }
    m_aLine.push(frame);

    float y[4];
    for (int k = 0; k < 4; ++k) {
        if (m_iWhole[k] <= 0) {
            y[k] = 0.0f;
            continue;
        }
        const int channel = k >> 1;
        const float p = m_aLine.at(m_iWhole[k] + 1, channel);
        const float q = m_aLine.at(m_iWhole[k] + 2, channel);
        y[k] = (p + (q - p) * m_fFraction[k]) * gains[k];
    }
    m_fWetSum[0] = y[0] + y[1];
    m_fWetSum[1] = y[2] + y[3];
    yL = wet * m_fWetSum[0] + dry * xL;
    yR = wet * m_fWetSum[1] + dry * xR;
}

} // namespace QZ::DSP
