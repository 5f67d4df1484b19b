/*
 * Builds the three Ensemble panels and implements the factory methods that return them. A panel
 * only passes its table ID and size to EffectPanel.
 */
#include "src/components/Ensemble/EnsemblePanels_COMP.h"

#include "src/components/Ensemble/Ensemble_COMP.h"

namespace QZ::VANE::COMP {

// The literal repeats Ensemble::c_uTableID.
EnsembleSmallUI::EnsembleSmallUI()
    : EffectPanel(29000, Component::eSmall)
{
}

EnsembleMidUI::EnsembleMidUI()
    : EffectPanel(29000, Component::eMid)
{
}

EnsembleBigUI::EnsembleBigUI()
    : EffectPanel(29000, Component::eBig)
{
}

ComponentUI* Ensemble::createSmallUI() { return new EnsembleSmallUI(); }

ComponentUI* Ensemble::createMidUI() { return new EnsembleMidUI(); }

ComponentUI* Ensemble::createBigUI() { return new EnsembleBigUI(); }

} // namespace QZ::VANE::COMP
