/*
 * Runs a stereo phaser: the levelled, low-passed input goes through a chain of all-pass stages
 * whose shared coefficient follows an LFO, and is then mixed with the dry signal. Setters only
 * store a value and mark its group; onControlRate() takes the marks, applies them and ticks the
 * ramp that carries the feedback, dry and wet gains. A new stage count waits until that ramp has
 * brought the wet gain to 0. init() leaves the filter coefficients at 0, so
 * updateRateDependantValues() has to run before sound can pass.
 */
#include "dsp/src/PhaserMXR_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double c_dMxrRampSeconds = 0.02;

// Input level into the chain: +5.4 dB.
constexpr float c_fMxrInputScale = 1.86208713f;

// The blend stage: alpha times the all-pass response minus beta times the
// input (alpha - beta = 1).
constexpr float c_fMxrAlpha = 1.20302379f;
constexpr float c_fMxrBeta = 0.203023762f;

// Sweep values at and above this use the linear law, below it the cubic.
constexpr float c_fMxrLawThreshold = 3.1929f;

// One-pole corners in rad/s: the audio low-pass at 16445 Hz, the sweep
// smoother at 3.646 Hz.
constexpr double c_dMxrAudioOmega = 103328.4921875;
constexpr double c_dMxrSweepOmega = 22.91037941;

// Prewarped bilinear one-pole y = b x + z, z = b x + p y. The corner is held
// below 0.45 of the sample rate, where the prewarping stays defined.
void mxrOnePole(double omega, double sampleRate, float& gain, float& pole)
{
    // theta is pi x corner / sampleRate: 16445 Hz at 48 kHz gives 1.076, under the limit of 1.414,
    // while at 32 kHz 1.614 is cut back to it. The negated test also sends a NaN to the limit.
    double theta = omega / (2.0 * sampleRate);
    const double maxTheta = 0.45 * 3.141592653589793;
    if (!(theta < maxTheta))
        theta = maxTheta;
    const double w = 2.0 * sampleRate * theta;
    const double k = w * std::cos(theta) / std::sin(theta);
    // These two satisfy 2 x gain = 1 - pole, which makes the gain at 0 Hz exactly 1, so the
    // smoothed sweep settles on the value it is given.
    gain = static_cast<float>(w / (k + w));
    pole = static_cast<float>((k - w) / (k + w));
}

} // namespace

PhaserMXR::PhaserMXR()
{
    clearChain();
}

float PhaserMXR::freeRate(float x)
{
    // LFO period in three straight segments meeting at 7 s (x = 0.1) and
    // 1.1 s (x = 0.4).
    float period;
    // The ends are 30 s at x = 0 and 0.1025 s at x = 1. The period stays above 0 over that range,
    // as the division and the logarithm taken of the result require.
    if (x < 0.1f)
        period = 30.0f - 230.0f * x;
    else if (x < 0.4f)
        period = 8.966666f - 19.666666f * x;
    else
        period = 1.765f - 1.6625f * x;
    return 1.0f / period;
}

// Splits 0..1 into seven equal bands, one stage count each: x = 0.5 passes 1/7, 2/7 and 3/7 and
// gives the minimum plus 3. The negated test gives a NaN the minimum.
unsigned PhaserMXR::stagesForBand(float x)
{
    static const float c_bands[] = {0.14285715f, 0.2857143f, 0.42857146f, 0.5714286f, 0.71428573f, 0.8571429f};
    unsigned stages = c_uMinStages;
    for (float band : c_bands) {
        if (!(x >= band))
            break;
        ++stages;
    }
    return stages;
}

bool PhaserMXR::init()
{
    m_aSettings = tSettings();
    m_uPending = 0;
    m_bInvert = false;
    // The first two stages are written out in step(), so four stages mean two inner ones. Both
    // counts must be set before applySettings(), which compares against one and takes signs from
    // the parity of the other.
    m_uStages = 4;
    m_iInnerStages = 2;
    m_bStagesPending = false;
    m_fRotate = 0.0f;
    m_aRamp.clear();
    m_vFilterGain = m_vFilterPole = Vec4::zero();
    m_fLin1 = m_fLin0 = m_fCub3 = m_fCub2 = m_fCub1 = m_fCub0 = 0.0f;
    applySettings(eAllChanged);
    clearChain();
    return EffectBase::init();
}

void PhaserMXR::resume()
{
    // The targets stay as they are, so dry, wet and feedback all fade in from 0 at the next tick.
    m_aRamp.setCurrent(0.0f);
    m_aRamp.requestStart();
    clearChain();
    EffectBase::resume();
}

void PhaserMXR::clearChain()
{
    for (auto& stage : m_fStage)
        stage[0] = stage[1] = 0.0f;
    m_fFeedback[0] = m_fFeedback[1] = 0.0f;
    // The sweep lanes start at 3.145, the centre for a frequency setting of 0.5. From 0, the
    // smoother with its time constant of about 44 ms would hold the all-pass coefficient at its
    // lower limit while it climbs.
    m_vFilterState = Vec4(0.0f, 0.0f, 3.145f, 3.145f);
}

void PhaserMXR::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    if (rate != m_aSync.m_fSampleRate)
        m_aSync.setSampleRate(rate);
    m_aRamp.setDuration(c_dMxrRampSeconds, rate, m_iControlPeriod);
    float audioGain = 0.0f, audioPole = 0.0f, sweepGain = 0.0f, sweepPole = 0.0f;
    if (rate > 0.0f) {
        mxrOnePole(c_dMxrAudioOmega, rate, audioGain, audioPole);
        mxrOnePole(c_dMxrSweepOmega, rate, sweepGain, sweepPole);
    }
    m_vFilterGain = Vec4(audioGain, audioGain, sweepGain, sweepGain);
    m_vFilterPole = Vec4(audioPole, audioPole, sweepPole, sweepPole);
    // The laws give a frequency f in Hz, and the coefficient is 2 pi f / rate - 1, hence the -1 in
    // the constant terms. A sweep value of 3.145 gives about 1872 Hz, at 48 kHz a coefficient of
    // about -0.755.
    const float c = 6.28318548f * m_aSync.m_fSamplePeriod;
    m_fLin1 = c * 12652.6f;
    m_fLin0 = c * -37689.5f - 1.0f;
    m_fCub3 = c * 49157.8f;
    m_fCub2 = c * -417070.0f;
    m_fCub1 = c * 1179910.0f;
    m_fCub0 = c * -1112860.0f - 1.0f;
    // The phase increment contains the sample period, so the rate group is redone even when no
    // setter marked it.
    applySettings(Handover::take(m_uPending) | eRateChanged);
}

template <class T>
void PhaserMXR::setInput(T& field, T value, uint32_t bits)
{
    Handover::set(field, value, m_uPending, bits);
}

void PhaserMXR::setParamRate(float x) { setInput(m_aSettings.fRate, x, eRateChanged); }
void PhaserMXR::setParamSync(bool on) { setInput(m_aSettings.uSync, on ? 1u : 0u, eRateChanged); }
void PhaserMXR::setParamDepth(float x) { setInput(m_aSettings.fDepth, x, eSweepChanged); }
void PhaserMXR::setParamFrequency(float x) { setInput(m_aSettings.fFrequency, x, eSweepChanged); }
void PhaserMXR::setParamColor(float x) { setInput(m_aSettings.fColour, x, eColourChanged); }
void PhaserMXR::setParamNotches(unsigned n) { setInput(m_aSettings.uStages, static_cast<uint32_t>(n), eNotchesChanged); }
void PhaserMXR::setParamInvert(bool on) { setInput(m_aSettings.uInvert, on ? 1u : 0u, eMixChanged); }
void PhaserMXR::setParamDryWet(float x) { setInput(m_aSettings.fDryWet, x, eMixChanged); }
void PhaserMXR::setParamRotate(float x) { setInput(m_aSettings.fRotate, x, eRotateChanged); }

void PhaserMXR::applySettings(uint32_t bits)
{
    if (bits & eRateChanged) {
        const float free = freeRate(Handover::get(m_aSettings.fRate));
        // Hz to note number: 440 Hz gives 69, 1 Hz gives -36.38, and each doubling adds 12.
        m_aSync.m_fFreeRate = 17.3123398f * std::log(free) - 36.3763199f;
        m_aSync.m_fCyclesPerBeat = NoteSync::syncedRate(m_aSync.m_fFreeRate).fCyclesPerBeat;
        m_aSync.m_bSynced = Handover::get(m_aSettings.uSync) != 0;
        // The factor 2 is there because one LFO cycle covers a phase range of length 2. Half a
        // cycle per beat at 2 beats per second is 1 Hz, so the phase moves by 2 / 48000 per sample
        // at 48 kHz.
        m_aSync.m_fPhaseIncrement =
            m_aSync.m_bSynced ? 2.0f * m_aSync.m_fCyclesPerBeat * m_aSync.m_fBeatsPerSecond * m_aSync.m_fSamplePeriod
                              : 2.0f * free * m_aSync.m_fSamplePeriod;
    }
    if (bits & eSweepChanged) {
        // With depth 1 and frequency 0.5 the sweep runs from 2.9758 to 3.3142, so it crosses the
        // threshold between the two laws.
        m_fHalfSpan = 0.1692f * Handover::get(m_aSettings.fDepth);
        m_fCentre = (Handover::get(m_aSettings.fFrequency) - 0.5f) * 0.3f + 3.145f;
        m_fSpan = 2.0f * m_fHalfSpan;
        m_fLow = m_fCentre - m_fHalfSpan;
    }
    if (bits & eNotchesChanged) {
        const uint32_t n = Handover::get(m_aSettings.uStages);
        const unsigned stages = n < c_uMinStages ? c_uMinStages : (n > c_uMaxStages ? c_uMaxStages : n);
        // Only the wish is recorded here; the chain keeps its present length until switchStages().
        // This must come before the mix group below, which reads m_bStagesPending.
        if (stages != m_uStages) {
            m_uStages = stages;
            m_bStagesPending = true;
        }
    }
    if (bits & eColourChanged) {
        // The feedback loop holds only all-pass stages of gain 1, so for colours up to 1 its gain
        // stays at or below 0.95.
        m_fColour = -0.95f * Handover::get(m_aSettings.fColour);
        setFeedbackTarget();
    }
    if (bits & (eMixChanged | eNotchesChanged)) {
        m_fMix = Handover::get(m_aSettings.fDryWet);
        m_bInvert = Handover::get(m_aSettings.uInvert) != 0;
        setMixCoeffs();
    }
    if (bits & eRotateChanged) {
        const float x = Handover::get(m_aSettings.fRotate);
        // 0.5 means no offset between the channels. Below it 2 is added, a whole cycle, which
        // keeps the offset positive: 0.25 gives 1.5, the same point as -0.5.
        m_fRotate = x >= 0.5f ? 2.0f * x - 1.0f : 2.0f * x + 1.0f;
    }
}

void PhaserMXR::setFeedbackTarget()
{
    // The parity is that of the chain now sounding, not of a count still waiting.
    m_aRamp.setTarget(eFeedback, (m_iInnerStages & 1) ? -m_fColour : m_fColour);
}

void PhaserMXR::setMixCoeffs()
{
    // An odd stage count inverts the chain; Invert flips it once more. While
    // a new stage count waits, the wet signal fades to 0.
    const bool negative = ((m_iInnerStages & 1) != 0) != m_bInvert;
    // Both targets precede the single request, so one tick takes them together. A mix of 0.5 with
    // three inner stages and no invert gives dry 0.5 and wet -0.5.
    m_aRamp.setTargetOnly(eDry, 1.0f - m_fMix);
    m_aRamp.setTargetOnly(eWet, m_bStagesPending ? 0.0f : (negative ? -m_fMix : m_fMix));
    m_aRamp.requestStart();
}

void PhaserMXR::switchStages()
{
    // The flag is cleared first, since setMixCoeffs() would otherwise aim the wet gain at 0 again.
    // The new inner count must also be in place before the two calls that take their signs from
    // it.
    m_bStagesPending = false;
    m_iInnerStages = static_cast<int32_t>(m_uStages) - 2;
    setFeedbackTarget();
    setMixCoeffs();
}

void PhaserMXR::onControlRate()
{
    // Settings come before the tick, so a change starts its ramp in the same control period.
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    const RampClock::eEvent event = m_aRamp.tick();
    // eLanded counts as well: with the mix at 0 the wet gain is already there, no ramp runs, and
    // eEnded would not come.
    if ((event == RampClock::eLanded || event == RampClock::eEnded) && m_bStagesPending)
        switchStages();
}

float PhaserMXR::allPassCoefficient(float m) const
{
    const float a = m >= c_fMxrLawThreshold ? m_fLin1 * m + m_fLin0 : ((m_fCub3 * m + m_fCub2) * m + m_fCub1) * m + m_fCub0;
    // fmax drops a NaN, which therefore ends at the lower limit instead of entering the stage
    // states.
    return std::fmin(std::fmax(a, -c_fMaxAllPass), c_fMaxAllPass);
}

inline void PhaserMXR::step(float inL, float inR, float& outL, float& outR)
{
    m_aRamp.advance();
    alignas(16) float g[4];
    m_aRamp.current(0).store(g);
    const float phase = m_aSync.advance();
    const float right = Lfo::wrap(phase + m_fRotate);

    // Input level and sweep triangle through the one-pole low-passes.
    const Vec4 x(c_fMxrInputScale * Sanitize::sample(inL), c_fMxrInputScale * Sanitize::sample(inR),
                 m_fLow + m_fSpan * std::fabs(phase), m_fLow + m_fSpan * std::fabs(right));
    // Lanes 0 and 1 carry the audio, lanes 2 and 3 the sweep of the same two channels, each pair
    // with its own corner.
    const Vec4 bx = m_vFilterGain * x;
    const Vec4 y = bx + m_vFilterState;
    m_vFilterState = bx + m_vFilterPole * y;
    alignas(16) float v[4];
    y.store(v);

    float out[2];
    for (int c = 0; c < 2; ++c) {
        const float a = allPassCoefficient(v[2 + c]);
        // An all-pass stage with one state: output a x input + state, new state input - a x
        // output. The inner stages below use the same form.
        const float u = a * v[c] + m_fStage[0][c];
        m_fStage[0][c] = v[c] - a * u;
        // All-pass and direct path share the denominator 1 + a/z, so alpha and beta fold into the
        // numerator and one state serves both. The gain is 1 at low frequencies and alpha + beta,
        // about 1.406, where the all-pass inverts.
        const float blended = (c_fMxrAlpha * a - c_fMxrBeta) * u + m_fStage[1][c];
        m_fStage[1][c] = (c_fMxrAlpha - c_fMxrBeta * a) * u - a * blended;
        // The feedback enters behind the blend stage, so it circulates through the inner stages
        // only, one sample late.
        float w = blended + m_fFeedback[c];
        for (int k = 0; k < m_iInnerStages; ++k) {
            const float o = a * w + m_fStage[2 + k][c];
            m_fStage[2 + k][c] = w - a * o;
            w = o;
        }
        m_fFeedback[c] = g[eFeedback] * w;
        out[c] = g[eDry] * v[c] + g[eWet] * w;
    }
    outL = out[0];
    outR = out[1];
}

void PhaserMXR::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    // The lamp is handed to the display once per buffer, and only when the loop reports true.
    if (StereoLoop::run(in, out, frames, m_aSync.m_fSampleRate > 0.0f, step))
        Handover::put(m_fLamp, m_aSync.lamp());
}

void PhaserMXR::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

float PhaserMXR::displayLfoLamp() const
{
    return isSuspended() ? 0.0f : Handover::get(m_fLamp);
}

void PhaserMXR::getRateString(float x, std::string& text) const
{
    // The position comes from the caller but the sync switch from the stored settings: x = 0.5
    // reads "1.07 Hz" when free and "1/2" when synced.
    const float free = freeRate(x);
    if (Handover::get(m_aSettings.uSync) != 0)
        NoteSync::rateText(NoteSync::syncedRate(17.3123398f * std::log(free) - 36.3763199f), text);
    else
        formatNumber(text, "%3.2f Hz", free);
}

void PhaserMXR::getNotchesString(float x, std::string& text)
{
    // x is the control's position in 0..1, whereas setParamNotches() takes the stage count itself.
    formatNumber(text, "%.0f", static_cast<double>(stagesForBand(x)));
}

void PhaserMXR::getRotateString(float x, std::string& text)
{
    StandardTexts::degrees(x, text);
}

void PhaserMXR::getDryWetString(float x, std::string& text)
{
    StandardTexts::dryWet(x, text);
}

} // namespace QZ::DSP
