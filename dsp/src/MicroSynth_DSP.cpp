#include "dsp/src/MicroSynth_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double c_dSynthRampSeconds = 0.02;
constexpr float c_fSynthTwoPi = 6.2831855f;
// Time constants as coefficients x sample rate: 1.034 ms, 48.03 ms, 0.564 s,
// and the flip-flop smoother (0.39 ms).
constexpr float c_fSynthA1 = 967.11804f;
constexpr float c_fSynthA2 = 20.818586f;
constexpr float c_fSynthA3 = 1.7730496f;
constexpr float c_fSynthFlipSmoothing = 2564.1025f;
// Onsets: the smoothed trigger curve must rise by this much per sample
// (scaled by the sensitivity).
constexpr float c_fSynthTriggerThreshold = 0.0006f;
// Without a gate the peak hold sinks towards this height.
constexpr float c_fSynthHoldFloor = -8.0f;
// Start and stop notes: 42 (92.5 Hz) to 120 (8372 Hz).
constexpr float c_fSynthNoteSpan = 78.0f;
constexpr float c_fSynthLowestNote = 42.0f;
constexpr float c_fSynthTopNote = 120.0f;

float synthNote(float x)
{
    return c_fSynthNoteSpan * x + c_fSynthLowestNote;
}

// v with one lane replaced.
Vec4 synthWithLane(Vec4 v, int lane, float value)
{
    alignas(16) float f[4];
    v.store(f);
    f[lane] = value;
    return Vec4::load(f);
}

} // namespace

bool MicroSynth::init()
{
    m_aSettings = tSettings{0.5f, 0.5f, 0.005f, 0.6365f, 85.0f, 85.0f, 0.5f, 0.5f, 0};
    m_uPending = 0;
    m_aLevels.clear();
    m_aLevels.setTargetOnly(eSub, 0.25f);
    m_aLevels.setTargetOnly(eDry, 0.25f);
    m_aLevels.setTargetOnly(eSquare, 0.25f);
    m_fOmega = m_fA1 = m_fA2 = m_fA3 = m_fGateAttack = m_fSweepRate = m_fFlipOn = 0.0f;
    m_vW = m_vF = m_vZ = m_vC = Vec4::zero();
    m_vQ = Vec4(0.68f, 2.25f, 0.77f, 0.6365f);
    applySettings(eAllChanged); // the octave target, then one start for all four
    clearSignal();
    return EffectBase::init();
}

void MicroSynth::resume()
{
    clearSignal();
    m_aLevels.setCurrent(0.0f);
    m_aLevels.requestStart();
    EffectBase::resume();
}

void MicroSynth::clearSignal()
{
    m_bTrigger = m_bDivider = false;
    m_fSweepNote = m_fStopNote;
    m_fUpper = m_fLower = 0.0f;
    m_fPhi = m_fGate = c_fClosed;
    m_fX1 = m_fX2 = m_fD1 = m_fD2 = m_fOctaveBand = m_fMix = 0.0f;
    m_vY = m_vB = m_vL = m_vV = Vec4::zero();
    m_vE = Vec4(0.0f, 0.0f, c_fClosed, c_fClosed);
}

void MicroSynth::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    const float inverse = rate > 0.0f ? 1.0f / rate : 0.0f;
    m_aLevels.setDuration(c_dSynthRampSeconds, rate, m_iControlPeriod);
    m_fOmega = c_fSynthTwoPi * inverse;
    m_fA1 = c_fSynthA1 * inverse;
    m_fA2 = c_fSynthA2 * inverse;
    m_fA3 = c_fSynthA3 * inverse;
    const float w = m_fOmega;
    const float top = OnePole::coeffFromNote(c_fSynthTopNote, w);
    // Every corner is capped as an open one-pole: at low rates 3200 Hz lies
    // above rate / 6.283, where an uncapped coefficient would ring up.
    m_vW = Vec4(OnePole::coeff(680.0f, w), OnePole::coeff(3200.0f, w), OnePole::coeff(59.0f, w), top);
    m_vF = Vec4(OnePole::coeff(680.0f, w), OnePole::coeff(400.0f, w), OnePole::coeff(20.0f, w), top);
    m_vZ = Vec4(OnePole::coeff(160.0f, w), OnePole::coeff(20.0f, w), OnePole::coeff(c_fSynthFlipSmoothing, inverse),
                c_fClosed);
    m_vC = Vec4(OnePole::coeff(417.0f, w), OnePole::coeff(74.0f, w), c_fClosed, m_fA3);
    m_fFlipOn = 2600.0f * w;
    // Gate attack, sweep rate, bass and the octave compensation depend on
    // the rate: all follow from the stored inputs.
    applySettings(Handover::take(m_uPending) | eAllChanged);
    clearSignal();
}

void MicroSynth::applySettings(uint32_t bits)
{
    if (bits & eOctaveChanged) {
        // The octave band's gain rises with its corner (400 Hz): the level is
        // compensated by 1 - h (h + 2.25), h = 200 x omega.
        const float h = 0.5f * 400.0f * m_fOmega;
        m_aLevels.setTarget(eOctave, (1.0f - h * (h + 2.25f)) * Handover::get(m_aSettings.fOctave) * 1.5f);
    }
    if (bits & eOtherChanged) {
        const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
        m_fTrigSensitivity = Handover::get(m_aSettings.fTrig);
        m_fGateThreshold = Handover::get(m_aSettings.fThreshold);
        m_vQ = Vec4(0.68f, 2.25f, 0.77f, Handover::get(m_aSettings.fResonance));
        m_fStartNote = Handover::get(m_aSettings.fStartNote);
        m_fStopNote = Handover::get(m_aSettings.fStopNote);
        const float sweepSeconds = 3.92f * Handover::get(m_aSettings.fRate) + 0.08f;
        const float attackSeconds = 1.299f * Handover::get(m_aSettings.fDelay) + 0.001f;
        m_fSweepRate = rate > 0.0f ? 70.0f / (sweepSeconds * rate) : 0.0f;
        m_fGateAttack = rate > 0.0f ? 1.0f / (attackSeconds * rate) : 0.0f;
        const float bass = (Handover::get(m_aSettings.uBass) != 0 ? 10.0f : 20.0f) * m_fOmega;
        m_vF = synthWithLane(m_vF, 2, bass);
        m_vZ = synthWithLane(m_vZ, 1, bass);
    }
}

void MicroSynth::setInput(float& field, float value, uint32_t bits)
{
    Handover::set(field, value, m_uPending, bits);
}

void MicroSynth::setParamSub(float x) { m_aLevels.setTarget(eSub, 0.5f * x); }
void MicroSynth::setParamDry(float x) { m_aLevels.setTarget(eDry, 0.5f * x); }
void MicroSynth::setParamSquare(float x) { m_aLevels.setTarget(eSquare, 0.5f * x); }
void MicroSynth::setParamOctave(float x) { setInput(m_aSettings.fOctave, x, eOctaveChanged); }
void MicroSynth::setParamTrig(float x) { setInput(m_aSettings.fTrig, x, eOtherChanged); }
void MicroSynth::setParamThreshold(float x) { setInput(m_aSettings.fThreshold, 0.01f * x, eOtherChanged); }
void MicroSynth::setParamResonance(float x) { setInput(m_aSettings.fResonance, -0.967f * x + 1.12f, eOtherChanged); }
void MicroSynth::setParamStartFreq(float x) { setInput(m_aSettings.fStartNote, synthNote(x), eOtherChanged); }
void MicroSynth::setParamStopFreq(float x) { setInput(m_aSettings.fStopNote, synthNote(x), eOtherChanged); }
void MicroSynth::setParamRate(float x) { setInput(m_aSettings.fRate, x, eOtherChanged); }
void MicroSynth::setParamDelay(float x) { setInput(m_aSettings.fDelay, x, eOtherChanged); }

void MicroSynth::setParamBass(bool on)
{
    Handover::set(m_aSettings.uBass, on ? 1u : 0u, m_uPending, eOtherChanged);
}

void MicroSynth::onControlRate()
{
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    m_aLevels.tick();
    if (!stateIsFinite())
        clearSignal();
}

bool MicroSynth::stateIsFinite() const
{
    const Vec4 scalars(m_fUpper + m_fLower, m_fX1 + m_fX2, m_fD1 + m_fD2 + m_fMix, m_fOctaveBand + m_fSweepNote);
    return Sanitize::finite(m_vY + m_vB + m_vL + m_vE + m_vV + scalars);
}

void MicroSynth::processBuffer(const float* const* in, float** out, int frames)
{
    for (int i = 0; i < frames; ++i)
        processSample(in[0][i], in[1][i], out[0][i], out[1][i]);
}

void MicroSynth::processSample(float a, float b, float& outLeft, float& outRight)
{
    if (!(m_fSampleRate > 0.0f)) {
        outLeft = outRight = 0.0f;
        return;
    }
    float out;
    step(Sanitize::sample(a) + Sanitize::sample(b), out);
    outLeft = outRight = out;
}

inline void MicroSynth::step(float x, float& out)
{
    m_aLevels.advance();
    alignas(16) float level[4];
    m_aLevels.current(0).store(level);

    // Sweep: an onset glides the note towards the start within about 1 ms,
    // otherwise it moves towards the stop at the sweep rate.
    if (m_bTrigger)
        m_fSweepNote += (m_fStartNote - m_fSweepNote) * m_fA1;
    else if (m_fSweepNote > m_fStopNote)
        m_fSweepNote = std::fmax(m_fStopNote, m_fSweepNote - m_fSweepRate);
    else
        m_fSweepNote = std::fmin(m_fStopNote, m_fSweepNote + m_fSweepRate);
    const float sweep = OnePole::coeffFromNote(m_fSweepNote, m_fOmega);

    m_vW = synthWithLane(m_vW, 3, sweep);
    m_vF = synthWithLane(m_vF, 3, sweep);

    // One-poles, then the state-variable filters (band first, then low).
    OnePole::lowPass(m_vY, Vec4(x, std::fabs(m_fD1), m_vY.lane(1), m_fMix), m_vW);
    const Vec4 hp = m_vY - m_vQ * m_vB - m_vL;
    StateVariable::integrate(hp, m_vB, m_vL, m_vF);
    alignas(16) float y[4];
    alignas(16) float l[4];
    m_vY.store(y);
    m_vL.store(l);
    const float d = l[0];
    const float octaveBand = hp.lane(1);

    // Followers: detection, envelope (drives gate and trigger), flip-flop,
    // gate (attack while opening, 1.034 ms while closing).
    m_vZ = synthWithLane(m_vZ, 3, m_fGate > m_vE.lane(3) ? m_fGateAttack : m_fA1);
    OnePole::lowPass(m_vE, Vec4(d, l[2], m_fPhi, m_fGate), m_vZ);
    alignas(16) float e[4];
    m_vE.store(e);
    const float gate = e[1] > m_fGateThreshold ? 1.0f : c_fClosed;

    // Peak hold: follows rises of the envelope, holds while the gate is
    // open, sinks while it is closed.
    const float held = m_vV.lane(3);
    float holdCoeff, holdInput;
    if (y[2] > held) {
        holdCoeff = m_fA1;
        holdInput = y[2];
    } else {
        holdCoeff = m_fA3;
        holdInput = gate == 1.0f ? held : c_fSynthHoldFloor;
    }

    out = e[3] * l[3];

    // Divider: the flip-flop changes once per cycle, where the detection
    // signal falls below its lower envelope after it rose above the upper.
    const float kd = 0.3293f * e[0] + 0.6707f * d;
    m_fUpper += (kd - m_fUpper) * (kd > m_fUpper ? m_fA1 : m_fA2);
    m_fLower += (kd - m_fLower) * (kd > m_fLower ? m_fA2 : m_fA1);
    const bool wasSet = m_bDivider;
    if (d > m_fUpper)
        m_bDivider = false;
    if (m_fLower > d) {
        m_bDivider = true;
        if (!wasSet)
            m_fPhi = m_fPhi == c_fClosed ? m_fFlipOn : c_fClosed;
    }

    // Trigger curve of the envelope, then the voice filters: the sub-octave
    // low-pass, the smoothed trigger curve, the track-and-hold (open while
    // the flip-flop is on) and the peak hold.
    const float env = e[1];
    const float curve = env * (((-0.00050502f * env + 0.0091552f) * env - 0.063441f) * env + 0.2405f) + 2.2802f;
    m_vC = synthWithLane(synthWithLane(m_vC, 2, e[2]), 3, holdCoeff);
    const Vec4 delta = Vec4(m_vV.lane(2), curve, m_fX1, holdInput) - m_vV;
    m_vV += delta * m_vC;
    m_bTrigger = delta.lane(1) * m_fTrigSensitivity > c_fSynthTriggerThreshold;

    alignas(16) float v[4];
    m_vV.store(v);
    const float square = std::fmin(v[3], std::fmax(25.0f * m_fD2, -v[3]));
    const float mix = level[eSub] * v[0] + level[eDry] * m_fX2 + level[eOctave] * m_fOctaveBand + level[eSquare] * square;

    m_fGate = gate;
    m_fMix = mix;
    m_fOctaveBand = octaveBand;
    m_fX2 = m_fX1;
    m_fX1 = x;
    m_fD2 = m_fD1;
    m_fD1 = d;
}

void MicroSynth::getParamThresholdString(float x, std::string& text) const
{
    formatNumber(text, "%6.4f", 0.01f * x);
}

void MicroSynth::getRateString(float x, std::string& text) const
{
    formatNumber(text, "%5.3f s", 3.92f * x + 0.08f);
}

void MicroSynth::getFrequencyString(float x, std::string& text) const
{
    formatNumber(text, "%4.0f Hz", ExpTable::getFreqFromPitch(synthNote(x)));
}

void MicroSynth::getDelayString(float x, std::string& text) const
{
    formatNumber(text, "%4.0f ms", 1299.0f * x + 1.0f);
}

} // namespace QZ::DSP
