// The "Electric Lady" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class ElectricLadySmallUI : public EffectPanel {
public:
    ElectricLadySmallUI();
};

class ElectricLadyMidUI : public EffectPanel {
public:
    ElectricLadyMidUI();
};

class ElectricLadyBigUI : public EffectPanel {
public:
    ElectricLadyBigUI();
};

} // namespace QZ::VANE::COMP
