// The LFO's mid panel (form 379, also its big view): polarity, tempo sync,
// trigger, auto trigger, rate, start phase and the waveform reel, whose
// pictures turn upside down while the polarity is inverted; buttons 116
// and 117 step the waveform forward and back, wrapping round.
#pragma once

#include "src/components/Modulators/ModifierPanelUI_COMP.h"
#include "src/components/Modulators/ModifierSmallUI_COMP.h"

namespace QZ::VANE::COMP {

// The LFO's small panel (form 380) is the modifiers' shared one.
using LFOSmallUI = ModifierSmallUI;

class LFOMidUI : public ModifierPanelUI {
public:
    enum eControl : uint32_t {
        eWaveform = 97,
        eRate = 55,
        eStartPhase = 54,
        ePolarity = 113,
        eTempoSync = 114,
        eTrigger = 115,
        eNextWave = 116,
        ePrevWave = 117,
        eAutoTrigger = 118,
        eTarget = 20,
    };

    LFOMidUI() : ModifierPanelUI(eTarget) {}

    void registerParameterControls() override;
    void onParameterChanged(ParameterBase* parameter) override;
    bool onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data) override;
    // The waveform after stepping from w by step (+1, -1) among 0..maximum.
    static int stepWaveform(int waveform, int step, int maximum);

protected:
    void initPanel() override;
};

} // namespace QZ::VANE::COMP
