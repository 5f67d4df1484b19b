// The "Noise Reduction" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class NoiseReductionSmallUI : public EffectPanel {
public:
    NoiseReductionSmallUI();
};

// The mid and big panels' meter 26: the gain the reduction applies, full
// while the signal passes (and while the component is off); it follows a
// falling gain at once.
class NoiseReductionMeterUI : public EffectPanel {
public:
    static constexpr int32_t kMeterID = 26;

    using EffectPanel::EffectPanel;
    bool init() override;
    bool onTimer(unsigned int) override;
};

class NoiseReductionMidUI : public NoiseReductionMeterUI {
public:
    NoiseReductionMidUI();
};

class NoiseReductionBigUI : public NoiseReductionMeterUI {
public:
    NoiseReductionBigUI();
};

} // namespace QZ::VANE::COMP
