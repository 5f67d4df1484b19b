#include "dsp/src/GainBoost_DSP.h"

namespace QZ::DSP {

void GainBoost::initModel()
{
    m_fLimit = ExpTable::getGainFromDB(20.0f); // 10.0001 through the table
}

void GainBoost::applyKnobs(uint32_t changed)
{
    if (!isChanged(changed, eBoost))
        return;
    // 30 x dB at 9.965784 table entries per decibel.
    const float gain = ExpTable::getValue(298.973511f * knob(eBoost) + 1200.0f);
    m_aRamp.setTargetOnly(0, gain);
    m_aRamp.setTargetOnly(1, gain);
    m_aRamp.requestStart();
}

} // namespace QZ::DSP
