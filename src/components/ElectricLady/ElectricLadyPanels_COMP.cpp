/*
 * Builds the three Electric Lady panels and implements the factory methods that return them. A
 * panel only passes its table ID and size to EffectPanel.
 */
#include "src/components/ElectricLady/ElectricLadyPanels_COMP.h"

#include "src/components/ElectricLady/ElectricLady_COMP.h"

namespace QZ::VANE::COMP {

// The literal repeats ElectricLady::c_uTableID, so the two must change together.
ElectricLadySmallUI::ElectricLadySmallUI()
    : EffectPanel(74000, Component::eSmall)
{
}

ElectricLadyMidUI::ElectricLadyMidUI()
    : EffectPanel(74000, Component::eMid)
{
}

ElectricLadyBigUI::ElectricLadyBigUI()
    : EffectPanel(74000, Component::eBig)
{
}

ComponentUI* ElectricLady::createSmallUI() { return new ElectricLadySmallUI(); }

ComponentUI* ElectricLady::createMidUI() { return new ElectricLadyMidUI(); }

ComponentUI* ElectricLady::createBigUI() { return new ElectricLadyBigUI(); }

} // namespace QZ::VANE::COMP
