/*
 * Turns the knobs into smoother targets and clears the filter state on resume.
 */
#include "dsp/src/VaneTrebleBooster_DSP.h"

namespace QZ::DSP {

void VaneTrebleBooster::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eBoost)) {
        const float x = knob(eBoost);
        // Boost runs from note 20 to 100, so 0.5 gives note 60.
        const float highPass = coeff(80.0f * x + 20.0f);
        const float gain = ExpTable::getValue(1200.0f + 398.63135f * x); // 40 x dB
        // Targets are numbered across vectors: 4 to 7 are vector 1's lanes, 2 and 3 the output
        // gains in vector 0.
        m_aRamp.setTargetOnly(4, highPass);
        m_aRamp.setTargetOnly(5, highPass);
        m_aRamp.setTargetOnly(2, gain);
        m_aRamp.setTargetOnly(3, gain);
        m_aRamp.requestStart();
    }
    if (isChanged(changed, eBright)) {
        const float lowPass = coeff(50.0f * knob(eBright) + 80.0f);
        m_aRamp.setTargetOnly(6, lowPass);
        m_aRamp.setTargetOnly(7, lowPass);
        m_aRamp.requestStart();
    }
}

// Gain and corners sweep up from 0 over the ramp.
void VaneTrebleBooster::applyResume()
{
    m_vInput = Vec4::zero();
    m_vState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

} // namespace QZ::DSP
