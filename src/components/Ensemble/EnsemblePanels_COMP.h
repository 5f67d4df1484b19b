// The "Ensemble" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class EnsembleSmallUI : public EffectPanel {
public:
    EnsembleSmallUI();
};

class EnsembleMidUI : public EffectPanel {
public:
    EnsembleMidUI();
};

class EnsembleBigUI : public EffectPanel {
public:
    EnsembleBigUI();
};

} // namespace QZ::VANE::COMP
