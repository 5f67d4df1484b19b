// The "ProFilter" panels (small, mid), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class ProFilterSmallUI : public EffectPanel {
public:
    ProFilterSmallUI();
};

class ProFilterMidUI : public EffectPanel {
public:
    ProFilterMidUI();
};

} // namespace QZ::VANE::COMP
