// The "Tube Compressor" panels (small, mid, big), bound by their tables
// (EffectPanelTables).
#pragma once

#include "src/components/Framework/EffectPanel_COMP.h"

namespace QZ::VANE::COMP {

class TubeCompressorSmallUI : public EffectPanel {
public:
    TubeCompressorSmallUI();
};

// The mid and big panels' meter 18 (the compressor meter): the compressor's gain as
// min(sqrt(2 x gain), 1), so it stays full down to 6 dB of reduction; full
// while the component is off where fullWhileOff says so.
class TubeCompressorMeterUI : public EffectPanel {
public:
    static constexpr int32_t kMeterID = 18;

    TubeCompressorMeterUI(int view, bool fullWhileOff);
    bool onTimer(unsigned int) override;

private:
    bool m_bFullWhileOff;
};

class TubeCompressorMidUI : public TubeCompressorMeterUI {
public:
    TubeCompressorMidUI();
};

class TubeCompressorBigUI : public TubeCompressorMeterUI {
public:
    TubeCompressorBigUI();
};

} // namespace QZ::VANE::COMP
