#include "dsp/src/Demon_DSP.h"

namespace QZ::DSP {

void Demon::initModel()
{
    m_aHighCoeff.fill(0.0f);
    m_aLowCoeff.fill(0.0f);
    m_aBandFreq.fill(0.0f);
    m_aRamp.setCurrentLane(0, c_fPreGain);
    m_aRamp.setTargetOnly(0, c_fPreGain);
}

void Demon::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    m_aHighCoeff[1] = coeff(-21.0f); // 2.4307 Hz
    m_aHighCoeff[2] = coeff(13.0f);  // 17.324 Hz
    m_aLowCoeff[0] = coeff(111.0f);  // 4978.03 Hz
    m_aBandFreq[3] = coeff(0.0f);    // 8.1758 Hz
}

// -44.44 dB .. -7.44 dB, 4 dB more with Scoop on.
void Demon::applyVolume()
{
    const float volume = 0.6f * ExpTable::getGainFromDB(37.0f * knob(eVolume) - 40.0f);
    m_aRamp.setTarget(1, scoop() ? 1.5849f * volume : volume);
}

// The mid band's gain 1 + m (-0.107 .. 12.068), or the Scoop cut.
void Demon::applyMid()
{
    const float m = 1.107f * (ExpTable::getGainFromDB(25.5f * knob(eMid) - 4.2f) - 1.6166f);
    m_aRamp.setTarget(3, scoop() ? c_fScoopWeight : m);
}

void Demon::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume) || isChanged(changed, eScoop))
        applyVolume();
    if (isChanged(changed, eMid) || isChanged(changed, eScoop))
        applyMid();
    if (isChanged(changed, eGain)) {
        // The boost band's gain at its centre, 1 + k0 / 0.61: +10.5 dB .. +58.6 dB.
        const float gain = ExpTable::getGainFromDB(28.0f * (0.98f * knob(eGain) + 0.02f) - 28.0f);
        m_aRamp.setTarget(4, (gain - 0.0398107171f) * 1.04146135f * c_fDemonDamping[0] * 851.100037f);
    }
    if (isChanged(changed, eBass))
        m_aRamp.setTarget(2, ExpTable::getGainFromDB(30.0f * knob(eBass) - 2.0f) - 1.0f); // band gain -2 .. +28 dB
    if (isChanged(changed, eTreble)) {
        // The treble peak's gain dB(16.163 x + 1.387) - 0.7: -6.5 .. +16.7 dB.
        m_aRamp.setTarget(5, c_fDemonDamping[1] * (ExpTable::getGainFromDB(16.163f * knob(eTreble) + 1.387f) - 1.7f));
    }
    if (isChanged(changed, eBottomF))
        m_aHighCoeff[0] = coeff(126.0f - 120.0f * knob(eBottomF)); // 11839.8 Hz .. 11.56 Hz
    if (isChanged(changed, eBoostF))
        m_aBandFreq[0] = coeff(68.5f + 24.0f * knob(eBoostF), 1.14297915f); // 427.47 .. 1709.90 Hz
    if (isChanged(changed, eBassF))
        m_aLowCoeff[2] = coeff(43.0f + 48.0f * knob(eBassF)); // 98 Hz .. 1567.98 Hz
    if (isChanged(changed, eMidF)) {
        // A band 32 semitones wide that moves as a whole.
        const float x = knob(eMidF);
        m_aHighCoeff[3] = coeff(53.2f + 24.0f * x); // 176.64 .. 706.57 Hz
        m_aLowCoeff[3] = coeff(85.2f + 24.0f * x);  // 1121.61 .. 4486.45 Hz
    }
    if (isChanged(changed, eTrebleF))
        m_aBandFreq[1] = coeff(92.5f + 24.0f * knob(eTrebleF), 1.20223737f); // 1709.90 .. 6839.58 Hz
    if (isChanged(changed, eBrightF)) {
        const float y = 1.0f - knob(eBrightF);
        m_aLowCoeff[1] = coeff(149.0f - 100.0f * y * y); // 138.59 Hz .. open
    }
}

void Demon::applyResume()
{
    m_aShaper.clear();
    m_vStageIn = Vec4::zero();
    m_vHighState = Vec4::zero();
    m_vLowState = Vec4::zero();
    m_vBand = Vec4::zero();
    m_vLow = Vec4::zero();
    for (int lane = 1; lane < 8; ++lane)
        m_aRamp.setCurrentLane(lane, 0.0f);
}

} // namespace QZ::DSP
