/*
 * Registers the base's parameters first, then the balances, Dual Mono as a switch, and Invert
 * Phase with its own version stamp.
 */
#include "src/components/Split/SplitMixAudio_COMP.h"

namespace QZ::VANE::COMP {

void SplitMixAudio::registerParameters()
{
    SplitMixAUBase::registerParameters();
    registerBalanceParameters();
    Parameter<bool>* dualMono =
        registerParameter<bool>(&m_aDualMonoAdaptor, "Dual Mono", "DM", CONV::on_off, true, false);
    dualMono->setFlag(ParameterBase::kSwitch, true);
    registerInvertParameter("Invert Phase")->setVersionStamp(kInvertPhaseStamp);
}

} // namespace QZ::VANE::COMP
