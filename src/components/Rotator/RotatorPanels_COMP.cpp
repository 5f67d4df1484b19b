/*
 * Defines the three panels, which differ only in the size they pass on, and the Rotator functions
 * that create them.
 */
#include "src/components/Rotator/RotatorPanels_COMP.h"

#include "src/components/Rotator/Rotator_COMP.h"

namespace QZ::VANE::COMP {

// 31000 repeats Rotator::kTableID as a literal, so both must change together.
RotatorSmallUI::RotatorSmallUI()
    : EffectPanel(31000, Component::eSmall)
{
}

RotatorMidUI::RotatorMidUI()
    : EffectPanel(31000, Component::eMid)
{
}

RotatorBigUI::RotatorBigUI()
    : EffectPanel(31000, Component::eBig)
{
}

ComponentUI* Rotator::createSmallUI() { return new RotatorSmallUI(); }

ComponentUI* Rotator::createMidUI() { return new RotatorMidUI(); }

ComponentUI* Rotator::createBigUI() { return new RotatorBigUI(); }

} // namespace QZ::VANE::COMP
