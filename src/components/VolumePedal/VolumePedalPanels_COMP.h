// The "Volume Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class VolumePedalSmallUI : public EffectPanel {
public:
    VolumePedalSmallUI();
};

class VolumePedalMidUI : public EffectPanel {
public:
    VolumePedalMidUI();
};

class VolumePedalBigUI : public EffectPanel {
public:
    VolumePedalBigUI();
};

} // namespace QZ::VANE::COMP
