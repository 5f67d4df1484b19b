// The "Phaser" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class PhaserBTSmallUI : public EffectPanel {
public:
    PhaserBTSmallUI();
};

class PhaserBTMidUI : public EffectPanel {
public:
    PhaserBTMidUI();
};

class PhaserBTBigUI : public EffectPanel {
public:
    PhaserBTBigUI();
};

} // namespace QZ::VANE::COMP
