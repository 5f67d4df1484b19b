// The "Graphic EQ" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/EQ_Graphic/EQ_GraphicAU_COMP.h"
#include "src/components/Framework/EQPanel_COMP.h"
#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/gui/EQ/EQ_GraphicControl_COMP.h"

namespace QZ::VANE::COMP {

class EQ_GraphicSmallUI : public EffectPanel {
public:
    EQ_GraphicSmallUI();
};

class EQ_GraphicMidUI : public EQPanel<EQ_GraphicControl, EQ_GraphicAU, true> {
public:
    EQ_GraphicMidUI();
};

class EQ_GraphicBigUI : public EQPanel<EQ_GraphicControl, EQ_GraphicAU, true> {
public:
    EQ_GraphicBigUI();
};

} // namespace QZ::VANE::COMP
