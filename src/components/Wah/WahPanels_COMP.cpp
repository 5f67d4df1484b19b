/*
 * Builds the three wah panels and implements the component's factory methods for them, each call
 * returning a new panel.
 */
#include "src/components/Wah/WahPanels_COMP.h"

#include "src/components/Wah/Wah_COMP.h"

namespace QZ::VANE::COMP {

WahSmallUI::WahSmallUI()
    : EffectPanel(21000, Component::eSmall)
{
}

// "Pedal" is the name under which WahAU registers the pedal parameter.
WahMidUI::WahMidUI()
    : PedalSweepPanel(21000, "Pedal")
{
}

WahBigUI::WahBigUI()
    : EffectPanel(21000, Component::eBig)
{
}

ComponentUI* Wah::createSmallUI() { return new WahSmallUI(); }

ComponentUI* Wah::createMidUI() { return new WahMidUI(); }

ComponentUI* Wah::createBigUI() { return new WahBigUI(); }

} // namespace QZ::VANE::COMP
