// The "Noise Gate" panels (small, mid), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class NoiseGateSmallUI : public EffectPanel {
public:
    NoiseGateSmallUI();
};

class NoiseGateMidUI : public EffectPanel {
public:
    NoiseGateMidUI();
};

} // namespace QZ::VANE::COMP
