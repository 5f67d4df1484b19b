#include "dsp/src/SansAmp_DSP.h"

#include <cmath>

namespace QZ::DSP {

SansAmp::SansAmp()
{
    m_aPreamp.initLimits();
}

void SansAmp::ampWeights(float x, float& tweed, float& california)
{
    if (!(x >= 0.0f)) {
        tweed = 1.0f;
        california = 0.0f;
    } else if (x > 1.0f) {
        tweed = 0.0f;
        california = 1.0f;
    } else if (x > 0.5f) {
        tweed = 0.0f;
        california = 2.0f * x - 1.0f;
    } else {
        tweed = 1.0f - 2.0f * x;
        california = 0.0f;
    }
}

void SansAmp::initModel()
{
    m_fW8 = 0.0f;
    m_fLampScale = 0.0f;
    m_bCabOn = true;
    presetKnob(eCabMic, 1.0f);
    m_aFirstCoeff.fill(0.0f);
    m_aSecondCoeff.fill(0.0f);
    m_aThirdCoeff.fill(0.0f);
    m_aDamping.fill(1.0f);
    m_aPreamp.m_aHighPass.fill(0.0f);
    m_aPreamp.m_aFeedback.fill(0.0f);
    m_aPreamp.initLimits();
}

void SansAmp::applyRates()
{
    const float fs = rates().fSampleRate;
    m_fCornerFactor = OnePole::c_fTwoPi / fs;
    m_fW8 = OnePole::c_fTwoPi / (8.0f * fs);
    m_aFirstCoeff[2] = coeff(61.0f);   // tweed low path, 277.18 Hz
    m_aFirstCoeff[3] = coeff(110.0f);  // cabinet, 4698.64 Hz
    m_aSecondCoeff[2] = coeff(102.0f); // R1, 2959.96 Hz
    m_aThirdCoeff[0] = coeff(0.0f);    // lamp detector, 8.1758 Hz
    m_aThirdCoeff[2] = coeff(42.0f);   // R2, 92.50 Hz
    m_aDamping[3] = c_fCabinetDamping;
    m_aPreamp.m_aHighPass[2] = over(97.0f); // 2217.46 Hz
    m_aPreamp.m_aFeedback[3] = over(130.0f); // 14917.24 Hz
}

// -12 dB .. 0 dB less the table's gain of -12 dB (0.2512), scaled: exactly 0
// at 0, 0.13303 at 1.
float SansAmp::volume() const
{
    return (ExpTable::getGainFromDB(12.0f * knob(eVolume) - 12.0f) - ExpTable::getGainFromDB(-12.0f)) * 0.177659348f;
}

// The voicing of the pre-emphasis and of stage A: British 783.99 Hz, Tweed
// 554.37 Hz, California 155.56 Hz for the first high-pass.
void SansAmp::applyAmp()
{
    float a = 0.0f;
    float b = 0.0f;
    ampWeights(knob(eAmp), a, b);
    m_aFirstCoeff[0] = coeff(79.0f - 6.0f * a - 28.0f * b);
    m_aSecondCoeff[0] = coeff(77.0f + 34.0f * a);
    m_aPreamp.m_aHighPass[0] = over(73.0f - 11.0f * b);
    m_aPreamp.m_aFeedback[0] = over(73.0f - 9.0f * b);
}

// The gains of the pre-emphasis (drive c = g(28.5 - 5 b) x D), the post-preamp
// gain and the treble shelf gain.
void SansAmp::applyAmpGains()
{
    float a = 0.0f;
    float b = 0.0f;
    ampWeights(knob(eAmp), a, b);
    const float drive = (knob(eDrive) + 0.0316f) * 0.484684f;
    const float c = ExpTable::getGainFromDB(28.5f - 5.0f * b) * drive;
    const float post = volume() * makeUp();
    m_aRamp.setTargetOnly(0, (1.0f - a) * c);
    m_aRamp.setTargetOnly(4, (a + (1.0f - a) * 4.4f) * c);
    m_aRamp.setTargetOnly(6, c * a * 0.3162f);
    m_aRamp.setTargetOnly(1, post);
    m_aRamp.setTargetOnly(5, post * (trebleGain() - 1.0f));
    m_aRamp.requestStart();
}

// A first-order high shelf of -16 .. +22 dB above 1108.73 Hz.
void SansAmp::applyTreble()
{
    const float gain = trebleGain();
    m_aSecondCoeff[1] = highShelfCoeff(ExpTable::getFreqFromPitch(85.0f), gain, m_fCornerFactor);
    m_aRamp.setTarget(5, volume() * makeUp() * (gain - 1.0f));
}

// A low shelf of -16 .. +11 dB below 369.99 Hz.
void SansAmp::applyBass()
{
    const float gain = ExpTable::getGainFromDB(27.0f * knob(eBass) - 16.0f);
    m_aRamp.setTarget(2, gain - 1.0f);
    m_aThirdCoeff[1] = lowShelfCoeff(ExpTable::getFreqFromPitch(66.0f), gain, m_fCornerFactor);
}

// The microphone's two bands from its position (on axis, off axis, far) and
// "Hot"; the two forms meet at the fully off-axis position.
void SansAmp::applyMicAmp()
{
    const float m = clampUnit(knob(eMicPos));
    const float h = clampUnit(knob(eHot));
    float p1, p2, p3, p4;
    if (m < 0.5f) {
        p1 = -11.0f - 2.0f * m + 2.0f * h;
        p2 = -1.6f * m - 12.0f + 7.2f * h;
        p3 = 10.0f * m + 83.0f;
        p4 = -2.1f * h - 8.0f;
    } else {
        const float n = 2.0f * m - 1.0f;
        p1 = 5.0f * n - 12.0f + 2.0f * h - 1.5f * n * h;
        p2 = -5.2f * n - 12.8f + 7.2f * h - 0.2f * n * h;
        p3 = 88.0f;
        p4 = -5.0f * n - 8.0f - 2.1f * h + 2.9f * n * h;
    }
    m_aThirdCoeff[3] = coeff(p3 + 2.0f * (p1 - p4 - 6.0f));
    m_aSecondCoeff[3] = coeff(p3 + 2.0f * (6.0f - p1 + p2));
    m_aRamp.setTargetOnly(3, 0.955f * ExpTable::getGainFromDB(p4));
    m_aRamp.setTargetOnly(7, 0.955f * ExpTable::getGainFromDB(p2));
    m_aRamp.requestStart();
}

// "Clean": the make-up gain changes at once (no ramp), with stage B's limits,
// its corners and the lamp's scale.
void SansAmp::applyClean()
{
    const bool on = cleanOn();
    const float post = volume() * makeUp();
    m_aRamp.jump(1, post);
    m_aRamp.jump(5, post * (trebleGain() - 1.0f));
    m_aPreamp.m_aUpper[1] = on ? 0.0887772143f : 0.015785085f;
    m_aPreamp.m_aLower[1] = on ? -0.0720267966f : -0.0128067667f;
    m_fLampScale = on ? 98.5049973f : 554.004028f;
    m_aPreamp.m_aHighPass[1] = over(on ? -4.0f : 29.0f);
    m_aPreamp.m_aFeedback[1] = over(on ? 0.0f : 38.0f);
    m_aPreamp.m_aFeedback[2] = over(on ? 94.0f : 92.0f);
}

// Switching the cabinet on starts it from rest; switching it off leaves its
// filters running on the frozen cabinet input.
void SansAmp::applyCab()
{
    const bool on = knob(eCabMic) >= 0.5f;
    if (on && !m_bCabOn) {
        m_fCabinetIn = 0.0f;
        m_vFirst = withLane(m_vFirst, 3, 0.0f);
        m_vIntegrator = Vec4::zero();
        m_vSecond = withLane(withLane(m_vSecond, 2, 0.0f), 3, 0.0f);
        m_vThird = withLane(withLane(m_vThird, 2, 0.0f), 3, 0.0f);
    }
    m_bCabOn = on;
    m_aFirstCoeff[1] = coeff(on ? 47.0f : 24.0f);           // post-preamp high-pass
    m_aPreamp.m_aHighPass[3] = over(on ? 102.0f : 130.0f); // output low-pass
}

void SansAmp::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eAmp))
        applyAmp();
    if (isChanged(changed, eCabMic))
        applyCab();
    if (isChanged(changed, eVolume) || isChanged(changed, eDrive) || isChanged(changed, eAmp) ||
        isChanged(changed, eCabMic))
        applyAmpGains();
    if (isChanged(changed, eTreble))
        applyTreble();
    if (isChanged(changed, eBass))
        applyBass();
    if (isChanged(changed, eMicPos) || isChanged(changed, eHot))
        applyMicAmp();
    if (isChanged(changed, eClean))
        applyClean();
}

void SansAmp::applyResume()
{
    m_aPreamp.clear();
    m_fPreampOut = 0.0f;
    m_fCabinetIn = 0.0f;
    m_fAmpPrevious = 0.0f;
    m_vFirst = Vec4::zero();
    m_vIntegrator = Vec4::zero();
    m_vSecond = Vec4::zero();
    m_vThird = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

float SansAmp::cabinetEnergy() const
{
    return std::fabs(m_fCabinetIn) + std::fabs(m_vFirst.lane(3)) + std::fabs(m_vIntegrator.lane(3)) +
           std::fabs(m_vSecond.lane(2)) + std::fabs(m_vSecond.lane(3)) + std::fabs(m_vThird.lane(2)) +
           std::fabs(m_vThird.lane(3));
}

} // namespace QZ::DSP
