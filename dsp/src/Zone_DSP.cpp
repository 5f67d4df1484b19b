#include "dsp/src/Zone_DSP.h"

namespace QZ::DSP {

void Zone::initModel()
{
    m_aOnePoleCoeff.fill(0.0f);
    m_aBandFreq.fill(0.0f);
    m_aBandDamping.fill(1.0f);
    m_aPeakFreq.fill(0.0f);
    m_aRamp.setCurrentLane(4, c_fLowPeak);
    m_aRamp.setTargetOnly(4, c_fLowPeak);
    m_aRamp.setCurrentLane(5, c_fHighPeak);
    m_aRamp.setTargetOnly(5, c_fHighPeak);
}

void Zone::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    // The fixed shelf: -10 dB above 830.61 Hz.
    const float shelf = ExpTable::getValue(1100.3421631f);
    m_aRamp.setTarget(2, shelf - 1.0f);
    m_aOnePoleCoeff[2] = highShelfCoeff(ExpTable::getFreqFromPitch(80.0f), shelf, m_fCornerFactor);
    m_aPeakFreq[2] = coeff(44.0f);  // 103.83 Hz
    m_aPeakFreq[3] = coeff(111.0f); // 4978.03 Hz
}

// The pre band: its damping from Pre Mid-Q (1.02 .. 0.06), its frequency from
// Pre Mid Freq under the limit Pre Mid-Q sets, and its input gain drive x
// damping, so that the band's peak gain is the drive whatever its width.
void Zone::applyPreBand()
{
    const float v = 0.48f * (clampUnit(knob(ePreMidQ)) - 0.5f);
    const float a = 0.73f + v;
    const float damping = 2.0f - 2.0f * a;
    const float limit = 0.293f * a * (v + 2.0375f) + 0.7352f;
    const float drive = 8.0f * ExpTable::getGainFromDB(40.0f * knob(eDistortion) + 52.5f); // 3373.6 .. 3.3736e5
    m_aBandDamping[0] = damping;
    m_aBandFreq[0] = coeff(82.0f + 24.0f * (knob(ePreMidFreq) - 0.5f), limit); // 466.16 .. 1864.66 Hz
    m_aRamp.setTarget(0, drive * damping);
}

// The Mid peak: gain -16.2 .. +16.5 dB, damping 1.55 .. 0.492, at the Mid
// Freq centre (196.00 .. 4978.03 Hz) under the limit Mid sets.
void Zone::applyMid()
{
    const float x = knob(eMid);
    const float gain = ExpTable::getGainFromDB(32.7f * x - 16.2f);
    const float a = 0.225f + 0.529f * x;
    const float damping = 2.0f - 2.0f * a;
    const float limit = 0.293f * a * (0.529f * x + 1.5325f) + 0.7352f;
    m_aBandDamping[3] = damping;
    m_aBandFreq[3] = coeff(56.0f * knob(eMidFreq) + 55.0f, limit);
    m_aRamp.setTarget(7, damping * (gain - 1.0f));
}

void Zone::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume))
        m_aRamp.setTarget(1, ExpTable::getGainFromDB(40.0f * knob(eVolume) - 45.5f)); // -45.5 dB .. -5.5 dB
    if (isChanged(changed, eBass)) {
        // Peak gain -19 .. +19 dB at 103.83 Hz, damping 1.12 .. 0.358.
        const float x = knob(eBass);
        const float gain = ExpTable::getGainFromDB(38.0f * x - 19.0f);
        const float a = 0.44f + 0.381f * x;
        const float damping = 2.0f - 2.0f * a;
        m_aBandDamping[2] = damping;
        m_aBandFreq[2] = coeff(44.0f, 0.293f * a * (0.381f * x + 1.7475f) + 0.7352f); // 103.83 Hz
        m_aRamp.setTarget(6, damping * (gain - 1.0f));
    }
    if (isChanged(changed, eMid) || isChanged(changed, eMidFreq))
        applyMid();
    if (isChanged(changed, eTreble)) {
        // A shelf of -17 .. +17 dB above 1244.51 Hz.
        const float gain = ExpTable::getGainFromDB(34.0f * knob(eTreble) - 17.0f);
        m_aRamp.setTarget(3, gain - 1.0f);
        m_aOnePoleCoeff[3] = highShelfCoeff(ExpTable::getFreqFromPitch(87.0f), gain, m_fCornerFactor);
    }
    if (isChanged(changed, eDistortion) || isChanged(changed, ePreMidQ) || isChanged(changed, ePreMidFreq))
        applyPreBand();
    if (isChanged(changed, ePreBass))
        m_aOnePoleCoeff[0] = coeff(47.0f - 96.0f * (knob(ePreBass) - 0.5f)); // 1975.53 .. 7.72 Hz
    if (isChanged(changed, ePreTreble))
        m_aPeakFreq[0] = coeff(80.0f + 80.0f * (knob(ePreTreble) - 0.5f)); // 82.41 .. 8372 Hz
}

void Zone::applyResume()
{
    m_aShaper.clear();
    m_vStageIn = Vec4::zero();
    m_vOnePoleState = Vec4::zero();
    m_vBand = Vec4::zero();
    m_vLow = Vec4::zero();
    m_vPeakBand = Vec4::zero();
    m_vPeakLow = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

Vec4 Zone::stateLanes(int which) const
{
    const Vec4 states[] = {m_vStageIn, m_vOnePoleState, m_vBand, m_vLow, m_vPeakBand, m_vPeakLow};
    return states[which];
}

} // namespace QZ::DSP
