/*
 * Registers the base's parameters, then the pedal, whose adaptor hands each value to the kernel.
 */
#include "src/components/CryBaby/CryBabyAU_COMP.h"

namespace QZ::VANE::COMP {

void CryBabyAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aPedalAdaptorAdaptor, "Pedal", "Pd", CONV::percent, true, false);
    setTimeParametersWereAdded(5, 10, 5, 10, 8);
}

} // namespace QZ::VANE::COMP
