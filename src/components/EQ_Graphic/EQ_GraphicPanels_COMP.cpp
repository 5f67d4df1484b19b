/*
 * Builds the three panels on table 32000, the component's table ID. Mid and big share the curve
 * panel template with the same arguments and differ only in size; the small one is a plain
 * EffectPanel.
 */
#include "src/components/EQ_Graphic/EQ_GraphicPanels_COMP.h"

#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"

namespace QZ::VANE::COMP {

EQ_GraphicSmallUI::EQ_GraphicSmallUI()
    : EffectPanel(32000, Component::eSmall)
{
}

EQ_GraphicMidUI::EQ_GraphicMidUI()
    : EQPanel<EQ_GraphicControl, EQ_GraphicAU, true>(32000, Component::eMid)
{
}

EQ_GraphicBigUI::EQ_GraphicBigUI()
    : EQPanel<EQ_GraphicControl, EQ_GraphicAU, true>(32000, Component::eBig)
{
}

ComponentUI* EQ_Graphic::createSmallUI() { return new EQ_GraphicSmallUI(); }

ComponentUI* EQ_Graphic::createMidUI() { return new EQ_GraphicMidUI(); }

ComponentUI* EQ_Graphic::createBigUI() { return new EQ_GraphicBigUI(); }

} // namespace QZ::VANE::COMP
