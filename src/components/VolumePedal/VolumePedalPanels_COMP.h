// The "Volume Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables); the mid panel's gauge follows the pedal
// (PedalSweepPanel).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Panels/PedalSweepPanel_COMP.h"

namespace QZ::VANE::COMP {

class VolumePedalSmallUI : public EffectPanel {
public:
    VolumePedalSmallUI();
};

class VolumePedalMidUI : public PedalSweepPanel {
public:
    VolumePedalMidUI();
};

class VolumePedalBigUI : public EffectPanel {
public:
    VolumePedalBigUI();
};

} // namespace QZ::VANE::COMP
