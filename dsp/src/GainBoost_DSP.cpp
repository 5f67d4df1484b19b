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

void GainBoost::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 g = m_aRamp.current(0);
    const Vec4 y = Vec4::clamp(Vec4(l, r, 0.0f, 0.0f) * g, Vec4(-m_fLimit), Vec4(m_fLimit));
    outL = y.lane(0);
    outR = y.lane(1);
}

} // namespace QZ::DSP
