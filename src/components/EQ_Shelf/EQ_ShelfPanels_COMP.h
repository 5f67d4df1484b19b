// The "Shelf EQ" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/EQ_Shelf/EQ_ShelfAU_COMP.h"
#include "src/components/Framework/EQPanel_COMP.h"
#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/gui/EQ/EQ_ShelfControl_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ShelfSmallUI : public EffectPanel {
public:
    EQ_ShelfSmallUI();
};

class EQ_ShelfMidUI : public EQPanel<EQ_ShelfControl, EQ_ShelfAU, true> {
public:
    EQ_ShelfMidUI();
};

class EQ_ShelfBigUI : public EQPanel<EQ_ShelfControl, EQ_ShelfAU, false> {
public:
    EQ_ShelfBigUI();
};

} // namespace QZ::VANE::COMP
