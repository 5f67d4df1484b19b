// The "Cry Wah" panels (small, mid), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class CryBabySmallUI : public EffectPanel {
public:
    CryBabySmallUI();
};

class CryBabyMidUI : public EffectPanel {
public:
    CryBabyMidUI();
};

} // namespace QZ::VANE::COMP
