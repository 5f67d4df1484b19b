// The "Vizoda Rive" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class OrangePhaserSmallUI : public EffectPanel {
public:
    OrangePhaserSmallUI();
};

class OrangePhaserMidUI : public EffectPanel {
public:
    OrangePhaserMidUI();
};

class OrangePhaserBigUI : public EffectPanel {
public:
    OrangePhaserBigUI();
};

} // namespace QZ::VANE::COMP
