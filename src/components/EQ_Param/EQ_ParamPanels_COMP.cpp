/*
 * Builds the three panels on table 26000, the component's table ID.
 */
#include "src/components/EQ_Param/EQ_ParamPanels_COMP.h"

#include "src/components/EQ_Param/EQ_Param_COMP.h"

namespace QZ::VANE::COMP {

EQ_ParamSmallUI::EQ_ParamSmallUI()
    : EffectPanel(26000, Component::eSmall)
{
}

EQ_ParamMidUI::EQ_ParamMidUI()
    : EQPanel<EQ_ParamControl, EQ_ParamAU, true>(26000, Component::eMid)
{
}

// Unlike the mid panel, this one passes false as the template's last argument, so the two are
// different base classes.
EQ_ParamBigUI::EQ_ParamBigUI()
    : EQPanel<EQ_ParamControl, EQ_ParamAU, false>(26000, Component::eBig)
{
}

ComponentUI* EQ_Param::createSmallUI() { return new EQ_ParamSmallUI(); }

ComponentUI* EQ_Param::createMidUI() { return new EQ_ParamMidUI(); }

ComponentUI* EQ_Param::createBigUI() { return new EQ_ParamBigUI(); }

} // namespace QZ::VANE::COMP
