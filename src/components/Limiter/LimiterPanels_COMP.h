// The "Limiter" panels (small and mid; the big view shows a second mid
// panel), bound by their tables (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class LimiterSmallUI : public EffectPanel {
public:
    LimiterSmallUI();
};

class LimiterMidUI : public EffectPanel {
public:
    LimiterMidUI();
};

} // namespace QZ::VANE::COMP
