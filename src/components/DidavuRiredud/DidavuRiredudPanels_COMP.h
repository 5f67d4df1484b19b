// The "DidavuRiredud" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Framework/TapSyncPanel_COMP.h"

namespace QZ::VANE::COMP {

class DidavuRiredudSmallUI : public EffectPanel {
public:
    DidavuRiredudSmallUI();
};

class DidavuRiredudMidUI : public TapSyncPanel {
public:
    DidavuRiredudMidUI();
};

class DidavuRiredudBigUI : public TapSyncPanel {
public:
    DidavuRiredudBigUI();
};

} // namespace QZ::VANE::COMP
