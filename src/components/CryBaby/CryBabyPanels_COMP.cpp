/*
 * Builds the wah's small and mid panels; both pass 71000, the same number as CryBaby::kTableID.
 */
#include "src/components/CryBaby/CryBabyPanels_COMP.h"

#include "src/components/CryBaby/CryBaby_COMP.h"

namespace QZ::VANE::COMP {

CryBabySmallUI::CryBabySmallUI()
    : EffectPanel(71000, Component::eSmall)
{
}

// "Pedal" must match the name registered in CryBabyAU.
CryBabyMidUI::CryBabyMidUI()
    : PedalSweepPanel(71000, "Pedal")
{
}

ComponentUI* CryBaby::createSmallUI() { return new CryBabySmallUI(); }

ComponentUI* CryBaby::createMidUI() { return new CryBabyMidUI(); }

} // namespace QZ::VANE::COMP
