// The "Cry Wah" panels (small, mid), bound by their tables
// (EffectPanelTables); the mid panel's gauge follows the pedal
// (PedalSweepPanel).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"

namespace QZ::VANE::COMP {

class CryBabySmallUI : public EffectPanel {
public:
    CryBabySmallUI();
};

class CryBabyMidUI : public PedalSweepPanel {
public:
    CryBabyMidUI();
};

} // namespace QZ::VANE::COMP
