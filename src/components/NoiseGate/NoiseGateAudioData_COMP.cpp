/*
 * Keeps the gate's threshold both in the kernel and in a copy, which a read refreshes first when
 * the kernel flags a change.
 */
#include "src/components/NoiseGate/NoiseGateAudioData_COMP.h"

namespace QZ::VANE::COMP {

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

void NoiseGateAudioData::setThreshold(float x)
{
    m_aKernel.setParamThreshold(x);
    storeRelaxed(m_fThreshold, x);
}

float NoiseGateAudioData::getThreshold()
{
    if (m_aKernel.isThresholdChanged())
        storeRelaxed(m_fThreshold, m_aKernel.getParamThreshold());
    return loadRelaxed(m_fThreshold);
}

} // namespace QZ::VANE::COMP
