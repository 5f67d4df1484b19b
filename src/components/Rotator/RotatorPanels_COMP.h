// The "Rotator" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class RotatorSmallUI : public EffectPanel {
public:
    RotatorSmallUI();
};

class RotatorMidUI : public EffectPanel {
public:
    RotatorMidUI();
};

class RotatorBigUI : public EffectPanel {
public:
    RotatorBigUI();
};

} // namespace QZ::VANE::COMP
