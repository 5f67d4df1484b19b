/*
 * Supplies the small, mid and big panels through the component's create methods; each constructor
 * hands EffectPanel the table id and its size. The literal 75000 repeats OrangePhaser::c_uTableID,
 * so the two must change together.
 */
#include "src/components/OrangePhaser/OrangePhaserPanels_COMP.h"

#include "src/components/OrangePhaser/OrangePhaser_COMP.h"

namespace QZ::VANE::COMP {

OrangePhaserSmallUI::OrangePhaserSmallUI()
    : EffectPanel(75000, Component::eSmall)
{
}

OrangePhaserMidUI::OrangePhaserMidUI()
    : EffectPanel(75000, Component::eMid)
{
}

OrangePhaserBigUI::OrangePhaserBigUI()
    : EffectPanel(75000, Component::eBig)
{
}

ComponentUI* OrangePhaser::createSmallUI() { return new OrangePhaserSmallUI(); }

ComponentUI* OrangePhaser::createMidUI() { return new OrangePhaserMidUI(); }

ComponentUI* OrangePhaser::createBigUI() { return new OrangePhaserBigUI(); }

} // namespace QZ::VANE::COMP
