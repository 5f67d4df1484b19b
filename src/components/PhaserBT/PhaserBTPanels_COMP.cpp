/*
 * Supplies the phaser's three panel sizes through the component's create methods; each constructor
 * hands EffectPanel the table id and its size. The literal 20000 repeats PhaserBT::c_uTableID.
 */
#include "src/components/PhaserBT/PhaserBTPanels_COMP.h"

#include "src/components/PhaserBT/PhaserBT_COMP.h"

namespace QZ::VANE::COMP {

PhaserBTSmallUI::PhaserBTSmallUI()
    : EffectPanel(20000, Component::eSmall)
{
}

PhaserBTMidUI::PhaserBTMidUI()
    : EffectPanel(20000, Component::eMid)
{
}

PhaserBTBigUI::PhaserBTBigUI()
    : EffectPanel(20000, Component::eBig)
{
}

ComponentUI* PhaserBT::createSmallUI() { return new PhaserBTSmallUI(); }

ComponentUI* PhaserBT::createMidUI() { return new PhaserBTMidUI(); }

ComponentUI* PhaserBT::createBigUI() { return new PhaserBTBigUI(); }

} // namespace QZ::VANE::COMP
