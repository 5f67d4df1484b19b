// The "Delay" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"
#include "src/components/Framework/TapSyncPanel_COMP.h"

namespace QZ::VANE::COMP {

class QM5DelaySmallUI : public EffectPanel {
public:
    QM5DelaySmallUI();
};

class QM5DelayMidUI : public TapSyncPanel {
public:
    QM5DelayMidUI();
};

class QM5DelayBigUI : public TapSyncPanel {
public:
    QM5DelayBigUI();
};

} // namespace QZ::VANE::COMP
