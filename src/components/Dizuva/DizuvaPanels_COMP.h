// The "Pitch Pedal" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class DizuvaSmallUI : public EffectPanel {
public:
    DizuvaSmallUI();
};

class DizuvaMidUI : public EffectPanel {
public:
    DizuvaMidUI();
};

class DizuvaBigUI : public EffectPanel {
public:
    DizuvaBigUI();
};

} // namespace QZ::VANE::COMP
