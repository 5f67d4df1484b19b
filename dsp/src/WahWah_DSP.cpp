/*
 * Turns the pedal, mode, curve and dry values into ramp targets at the control tick and runs the
 * filter on the ramped values each sample. Setters write m_aInputs and mark m_uPending;
 * onControlRate takes those bits, refreshes the rate constants and lets applySettings work out the
 * lanes that step reads. m_fRadPerHz is set only in onControlRate, so a valid rate must be posted
 * and taken before the frequency target can first leave 0.
 */
#include "dsp/src/WahWah_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

namespace QZ::DSP {

namespace {

// Added to the low-pass state every sample: keeps the states off denormals.
constexpr float kWahOffset = 1e-12f;

// The frequency coefficient a resonance r allows: 1.0705 at 0.6, 1.3636 at 0.95.
float wahLimit(float r)
{
    return 0.293f * r * (r + 1.3075f) + 0.7352f;
}

} // namespace

float WahWah::curve(float m0, float b, float m1, float p)
{
    // The bend's weight is 1 at p = 0.5 and 0 at both ends, so b leaves the heel and toe values
    // alone. It is a share of m1 - m0: 76, -0.04, 97.5 at pedal 0.65 gives 76 + 21.5 x (0.65 -
    // 0.0364) = 89.19.
    const float c = p - 0.5f;
    return m0 + (m1 - m0) * (p + b * (1.0f - 4.0f * c * c));
}

float WahWah::dryGainOfDB(float dB)
{
    // Taking off 0.001, the gain at -60 dB, lets the bottom of the range mute; the factor 1 /
    // 0.999 brings 0 dB back to 1.
    return (ExpTable::getGainFromDB(dB) - 0.001f) * 1.001001f;
}

float WahWah::dryGain(float x)
{
    return dryGainOfDB(60.0f * x - 60.0f);
}

bool WahWah::init()
{
    m_aRamp.clear();
    Handover::take(m_uPending);
    // The kernel's own voicing until the component sends its values.
    m_aInputs = {0.65f, 0.86f, -60.0f, {76.0f, -0.04f, 97.5f}, {0.91f, 0.44f, 0.825f}, {6.4f, -0.5f, 10.0f}};
    // This is wahLimit(0), a bound for the first applyPitch, which runs before applyRes.
    m_fLimit = 0.7352f;
    m_fBand = m_fLow = 0.0f;
    applySettings();
    return EffectBase::init();
}

void WahWah::updateRateDependantValues()
{
    m_aRate.post(m_fSampleRate, m_iControlPeriod, m_uPending, ePendingRate | ePendingSettings);
}

void WahWah::setInput(float& field, float value)
{
    Handover::set(field, value, m_uPending, ePendingSettings);
}

void WahWah::setParamPedal(float x) { setInput(m_aInputs.fPedal, x); }
void WahWah::setParamLpBpHp(float x) { setInput(m_aInputs.fMode, 2.0f * x); }
void WahWah::setParamDry(float x) { setInput(m_aInputs.fDryDB, 60.0f * x - 60.0f); }
void WahWah::setParamPitchMin(float x) { setInput(m_aInputs.fPitch[0], 50.0f * x + 50.0f); }
void WahWah::setParamPitchMid(float x) { setInput(m_aInputs.fPitch[1], x - 0.5f); }
void WahWah::setParamPitchMax(float x) { setInput(m_aInputs.fPitch[2], 50.0f * x + 70.0f); }
void WahWah::setParamResMin(float x) { setInput(m_aInputs.fRes[0], 0.35f * x + 0.6f); }
void WahWah::setParamResMid(float x) { setInput(m_aInputs.fRes[1], x - 0.5f); }
void WahWah::setParamResMax(float x) { setInput(m_aInputs.fRes[2], 0.35f * x + 0.6f); }
void WahWah::setParamLvlMin(float x) { setInput(m_aInputs.fLevel[0], 10.0f * x); }
void WahWah::setParamLvlMid(float x) { setInput(m_aInputs.fLevel[1], x - 0.5f); }
void WahWah::setParamLvlMax(float x) { setInput(m_aInputs.fLevel[2], 10.0f * x); }

float WahWah::curveOf(const float (&c)[3]) const
{
    return curve(Handover::get(c[0]), Handover::get(c[1]), Handover::get(c[2]), Handover::get(m_aInputs.fPedal));
}

// Mode, then the pedal's frequency (against the limit of the resonance in
// force), resonance (which may lower it) and level; then the dry gain.
void WahWah::applySettings()
{
    applyFilterType();
    applyPitch();
    applyRes();
    applyLevel();
    m_aRamp.setTargetOnly(eDry, dryGainOfDB(Handover::get(m_aInputs.fDryDB)));
    m_aRamp.requestStart();
}

void WahWah::applyFilterType()
{
    const float mode = Handover::get(m_aInputs.fMode);
    // Mode 1.5 gives shares 0.5 and 1: the band share stays full while the high-pass fades in.
    m_fHighShare = mode > 1.0f ? mode - 1.0f : 0.0f;
    m_fBandShare = mode > 1.0f ? 1.0f : mode;
}

void WahWah::applyPitch()
{
    const float f = ExpTable::getFreqFromPitch(curveOf(m_aInputs.fPitch)) * m_fRadPerHz;
    // A NaN fails both comparisons and becomes 0.
    m_aRamp.setTargetOnly(eF, f > m_fLimit ? m_fLimit : (f > 0.0f ? f : 0.0f));
}

void WahWah::applyRes()
{
    const float r = curveOf(m_aInputs.fRes);
    m_fLimit = wahLimit(r);
    if (m_aRamp.target(eF) > m_fLimit)
        m_aRamp.setTargetOnly(eF, m_fLimit);
    m_aRamp.setTargetOnly(eD, 2.0f - 2.0f * r);
}

void WahWah::applyLevel()
{
    m_fLevelGain = ExpTable::getGainFromDB(curveOf(m_aInputs.fLevel));
    m_aRamp.setTargetOnly(eWH, m_fLevelGain * m_fHighShare);
    m_aRamp.setTargetOnly(eWB, m_fLevelGain * m_fBandShare);
}

void WahWah::onControlRate()
{
    const uint32_t pending = Handover::take(m_uPending);
    // The rate comes first because applyPitch multiplies by m_fRadPerHz; a posted rate carries the
    // settings bit too, so the targets follow it.
    if ((pending & ePendingRate) != 0 && m_aRate.isValid()) {
        m_aRamp.setDuration(0.02, m_aRate.sampleRate(), m_aRate.controlPeriod());
        m_fRadPerHz = OnePole::c_fTwoPi / m_aRate.sampleRate();
    }
    if (pending != 0)
        applySettings();
    m_aRamp.tick();
}

inline void WahWah::step(float inL, float inR, float& outL, float& outR)
{
    const float u = Sanitize::sample(inL) + Sanitize::sample(inR);
    m_aRamp.advance();
    alignas(16) float a[4];
    m_aRamp.current(0).store(a);
    const float dry = m_aRamp.current(1).first();
    const float f = a[eF], d = a[eD], wH = a[eWH], wB = a[eWB];
    // Scaling the input by d along with the band feedback keeps the band-pass gain at the centre
    // at 1 for any resonance. This line uses the last sample's states, while m_fLow below takes
    // the new m_fBand.
    const float hp = d * (u - m_fBand) - m_fLow;
    m_fBand += f * hp;
    m_fLow += f * m_fBand + kWahOffset;
    // At a level gain of 1, wB = 0 leaves the low-pass, wB = 1 with wH = 0 the band-pass, and both
    // at 1 the high-pass.
    const float y = wB * (wH * (hp - m_fBand) + m_fBand - m_fLow) + m_fLow + dry * u;
    outL = outR = y;
}

void WahWah::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    StereoLoop::run(in, out, frames, m_fRadPerHz > 0.0f, step);
}

void WahWah::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

} // namespace QZ::DSP
