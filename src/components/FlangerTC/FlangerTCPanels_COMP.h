// The "Flanger" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class FlangerTCSmallUI : public EffectPanel {
public:
    FlangerTCSmallUI();
};

// The mid and big panels' mode selector 26 turns four times as far per
// pixel dragged as its form says.
class FlangerTCModeUI : public EffectPanel {
public:
    static constexpr int32_t kModeID = 26;

    using EffectPanel::EffectPanel;
    void registerParameterControls() override;
};

class FlangerTCMidUI : public FlangerTCModeUI {
public:
    FlangerTCMidUI();
};

class FlangerTCBigUI : public FlangerTCModeUI {
public:
    FlangerTCBigUI();
};

} // namespace QZ::VANE::COMP
