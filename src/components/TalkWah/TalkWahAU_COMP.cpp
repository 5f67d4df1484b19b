/*
 * Adds the four pedal parameters to those of the base class, each bound to the adaptor that passes
 * it on.
 */
#include "src/components/TalkWah/TalkWahAU_COMP.h"

namespace QZ::VANE::COMP {

void TalkWahAU::registerParameters()
{
    CompAudioBase::registerParameters();
    registerParameter<float>(&m_aMouthAdaptorAdaptor, "Mouth", "M", CONV::percent, true, false);
    registerParameter<float>(&m_aSizeAdaptorAdaptor, "Size", "S", CONV::zero_to_ten, true, false);
    registerParameter<float>(&m_aLevelAdaptorAdaptor, "Volume", "L", CONV::zero_to_ten, true, false);
    registerParameter<bool>(&m_aTrblAdaptorAdaptor, "Bright", "B", CONV::zero_to_ten, true, false);
    // The lookup needs "B" registered, so this stays below.
    findParameterByID("B")->setFlag(ParameterBase::kSwitch, true);
}

} // namespace QZ::VANE::COMP
