// The "Pitch Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables); the mid panel's gauge follows the pedal
// (PedalSweepPanel).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"

namespace QZ::VANE::COMP {

class DizuvaSmallUI : public EffectPanel {
public:
    DizuvaSmallUI();
};

class DizuvaMidUI : public PedalSweepPanel {
public:
    DizuvaMidUI();
};

class DizuvaBigUI : public EffectPanel {
public:
    DizuvaBigUI();
};

} // namespace QZ::VANE::COMP
