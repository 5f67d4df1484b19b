// The "Stomp Compressor" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class CompPedalSmallUI : public EffectPanel {
public:
    CompPedalSmallUI();
};

// The mid and big panels' meter 21 (the pedal compressor meter): the compressor's gain as
// min(sqrt(2 x gain), 1), so it stays full down to 6 dB of reduction; full
// while the component is off where fullWhileOff says so.
class CompPedalMeterUI : public EffectPanel {
public:
    static constexpr int32_t kMeterID = 21;

    CompPedalMeterUI(int view, bool fullWhileOff);
    bool onTimer(unsigned int) override;

private:
    bool m_bFullWhileOff;
};

class CompPedalMidUI : public CompPedalMeterUI {
public:
    CompPedalMidUI();
};

class CompPedalBigUI : public CompPedalMeterUI {
public:
    CompPedalBigUI();
};

} // namespace QZ::VANE::COMP
