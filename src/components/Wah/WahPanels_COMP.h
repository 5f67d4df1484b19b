// The "Wahwah Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables); the mid panel's gauge follows the pedal
// (PedalSweepPanel).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"

namespace QZ::VANE::COMP {

class WahSmallUI : public EffectPanel {
public:
    WahSmallUI();
};

class WahMidUI : public PedalSweepPanel {
public:
    WahMidUI();
};

class WahBigUI : public EffectPanel {
public:
    WahBigUI();
};

} // namespace QZ::VANE::COMP
