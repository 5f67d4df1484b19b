/*
 * Ties each panel size to table 37000, the component's own table ID, and creates the panels on
 * request.
 */
#include "src/components/Dizuva/DizuvaPanels_COMP.h"

#include "src/components/Dizuva/Dizuva_COMP.h"

namespace QZ::VANE::COMP {

DizuvaSmallUI::DizuvaSmallUI()
    : EffectPanel(37000, Component::eSmall)
{
}

// "Pedal" is the name under which DizuvaAU registers that parameter.
DizuvaMidUI::DizuvaMidUI()
    : PedalSweepPanel(37000, "Pedal")
{
}

DizuvaBigUI::DizuvaBigUI()
    : EffectPanel(37000, Component::eBig)
{
}

ComponentUI* Dizuva::createSmallUI() { return new DizuvaSmallUI(); }

ComponentUI* Dizuva::createMidUI() { return new DizuvaMidUI(); }

ComponentUI* Dizuva::createBigUI() { return new DizuvaBigUI(); }

} // namespace QZ::VANE::COMP
