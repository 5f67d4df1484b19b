/*
 * Builds the three panels for table 14000 and defines VolumePedal's factories for them.
 */
#include "src/components/VolumePedal/VolumePedalPanels_COMP.h"

#include "src/components/VolumePedal/VolumePedal_COMP.h"

namespace QZ::VANE::COMP {

VolumePedalSmallUI::VolumePedalSmallUI()
    : EffectPanel(14000, Component::eSmall)
{
}

// "Pedal" must match the parameter name registered in VolumePedalAU, as the sweep panel is given
// only this name.
VolumePedalMidUI::VolumePedalMidUI()
    : PedalSweepPanel(14000, "Pedal")
{
}

VolumePedalBigUI::VolumePedalBigUI()
    : EffectPanel(14000, Component::eBig)
{
}

ComponentUI* VolumePedal::createSmallUI() { return new VolumePedalSmallUI(); }

ComponentUI* VolumePedal::createMidUI() { return new VolumePedalMidUI(); }

ComponentUI* VolumePedal::createBigUI() { return new VolumePedalBigUI(); }

} // namespace QZ::VANE::COMP
