#include "dsp/src/Distortion_DSP.h"

namespace QZ::DSP {

void Distortion::initModel()
{
    m_fShelf = 0.0f;
    m_aPreCoeff.fill(0.0f);
    m_aPostCoeff.fill(0.0f);
}

void Distortion::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    m_aPreCoeff[1] = coeff(20.0f);  // 25.957 Hz
    m_aPostCoeff[2] = coeff(63.0f); // 311.13 Hz
    m_aRamp.setTarget(2, preEmphasis() - 1.0f); // the -3 dB shelf: x + (g - 1) x high-pass(x)
    const float m = ExpTable::getGainFromDB(-17.0f);
    m_fShelf = m - 1.0f;
    // The bass-cut branch's low-pass: 698.46 Hz / (0.5 m + 0.5) = 1224.0 Hz.
    m_aPostCoeff[3] = lowShelfCoeff(ExpTable::getFreqFromPitch(77.0f), m, m_fCornerFactor);
}

// 0.398 x volume x ((1 - tone) x low branch + 0.881 x tone x (direct + shelf
// x its low-pass)); the volume is linear.
void Distortion::applyOutputGains()
{
    const float volume = knob(eVolume);
    const float tone = knob(eTone);
    m_aRamp.setTargetOnly(4, 0.398f * volume * tone * 0.881f);
    m_aRamp.setTargetOnly(6, (1.0f - tone) * 0.398f * volume);
    m_aRamp.setTargetOnly(7, 0.398f * volume * tone * m_fShelf * 0.881f);
    m_aRamp.requestStart();
}

// The pre-emphasis corner: 0.85397 x the Mid frequency (82.41 Hz .. 8372 Hz),
// its coefficient held at 1.41589 instead of 1.
void Distortion::applyMid()
{
    m_aPreCoeff[2] = highShelfCoeff(ExpTable::getFreqFromPitch(80.0f * knob(eMid) + 40.0f), preEmphasis(),
                                    m_fCornerFactor);
}

void Distortion::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eTone) || isChanged(changed, eVolume))
        applyOutputGains();
    if (isChanged(changed, eDrive)) {
        const float x = knob(eDrive);
        m_aRamp.setTarget(0, 4.0f * ExpTable::getGainFromDB(26.3f * x * x + 56.2f)); // 2582.6 .. 53341
    }
    if (isChanged(changed, eBass))
        m_aPreCoeff[0] = coeff(114.0f - 80.0f * knob(eBass)); // 5920 Hz .. 58.27 Hz
    if (isChanged(changed, eMid))
        applyMid();
    if (isChanged(changed, eTreble)) {
        const float c = coeff(40.0f * knob(eTreble) + 100.0f); // 2637 Hz .. 26580 Hz
        m_aPostCoeff[0] = c;
        m_aPostCoeff[1] = c;
    }
}

void Distortion::applyResume()
{
    m_aShaper.clear();
    m_vStageIn = Vec4::zero();
    m_vPreState = Vec4::zero();
    m_vPostState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

} // namespace QZ::DSP
