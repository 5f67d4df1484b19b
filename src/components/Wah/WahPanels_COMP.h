// The "Wahwah Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class WahSmallUI : public EffectPanel {
public:
    WahSmallUI();
};

class WahMidUI : public EffectPanel {
public:
    WahMidUI();
};

class WahBigUI : public EffectPanel {
public:
    WahBigUI();
};

} // namespace QZ::VANE::COMP
