/*
 * Turns the sample rate and the changed knobs into the filter coefficients and gain targets that
 * processFrame reads. Fixed corners depend on the rate alone, while Drive sets both a gain and,
 * with Bright, a corner.
 */
#include "dsp/src/Zedavedo_DSP.h"

namespace QZ::DSP {

void Zedavedo::initModel()
{
    m_aPreCoeff.fill(0.0f);
    m_aPostCoeff.fill(0.0f);
}

void Zedavedo::applyRates()
{
    m_fCornerFactor = OnePole::cornerFactor(1.0f / rates().fSampleRate);
    m_aPreCoeff[1] = OnePole::coeff(20.6f, m_fCornerFactor);
    m_aPreCoeff[2] = OnePole::coeff(4.6f, m_fCornerFactor);
    m_aPostCoeff[0] = OnePole::coeff(8.0f, m_fCornerFactor);
}

// The Bright corner: note 40 Bright + 130 - 40 Drive, so raising Drive
// darkens the clipped signal and Bright brightens it.
void Zedavedo::applyBright()
{
    m_aPostCoeff[1] = coeff(40.0f * knob(eBright) + 130.0f - 40.0f * knob(eDrive));
}

void Zedavedo::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume))
        m_aRamp.setTarget(2, 0.447f * knob(eVolume));
    if (isChanged(changed, eTone)) {
        const float x = knob(eTone);
        // Squaring x gives the lower notes more of the travel: half way is note 78.25, not 89.5.
        m_aPostCoeff[2] = coeff(45.0f * x * x + 67.0f); // 392 Hz .. 5274 Hz
    }
    if (isChanged(changed, eDrive))
        m_aRamp.setTarget(0, 4.0f * ExpTable::getGainFromDB(20.0f * knob(eDrive) + 35.2f)); // 230.2 .. 2301.8
    if (isChanged(changed, eDrive) || isChanged(changed, eBright))
        applyBright();
    if (isChanged(changed, eBass))
        m_aPreCoeff[0] = coeff(114.0f - 80.0f * knob(eBass)); // 5920 Hz .. 58.3 Hz
    if (isChanged(changed, eClean))
        m_aRamp.setTarget(1, 0.5f * ExpTable::getGainFromDB(40.0f * knob(eClean) - 13.0f)); // -13 dB .. +27 dB, halved
}

void Zedavedo::applyResume()
{
    // Each stage feeds a later one a sample on, so all states are cleared together; one left over
    // would let old signal through.
    m_aShaper.clear();
    m_vPreIn = Vec4::zero();
    m_vPreState = Vec4::zero();
    m_vCleanDelay = Vec4::zero();
    m_vPostState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

} // namespace QZ::DSP
