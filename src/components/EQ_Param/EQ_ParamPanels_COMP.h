// The "Param EQ" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/EQ_Param/EQ_ParamAU_COMP.h"
#include "src/components/Framework/EQPanel_COMP.h"
#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/gui/EQ/EQ_ParamControl_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ParamSmallUI : public EffectPanel {
public:
    EQ_ParamSmallUI();
};

class EQ_ParamMidUI : public EQPanel<EQ_ParamControl, EQ_ParamAU, true> {
public:
    EQ_ParamMidUI();
};

class EQ_ParamBigUI : public EQPanel<EQ_ParamControl, EQ_ParamAU, false> {
public:
    EQ_ParamBigUI();
};

} // namespace QZ::VANE::COMP
