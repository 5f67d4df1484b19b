// The "AutoFilter" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class AutoFilterSmallUI : public EffectPanel {
public:
    AutoFilterSmallUI();
};

class AutoFilterMidUI : public EffectPanel {
public:
    AutoFilterMidUI();
};

class AutoFilterBigUI : public EffectPanel {
public:
    AutoFilterBigUI();
};

} // namespace QZ::VANE::COMP
