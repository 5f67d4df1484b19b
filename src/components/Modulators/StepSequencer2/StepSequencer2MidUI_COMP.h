// The analog sequencer's mid panel (form 345; it has no big view): sixteen
// step sliders, the note lengths, slide and the step count; a marker runs
// along the sliders, six pixels right of the playing step's slider.
#pragma once

#include "src/components/Modulators/ModifierPanelUI_COMP.h"
#include "src/components/Modulators/ModifierSmallUI_COMP.h"

namespace QZ::VANE::COMP {

// The small panel (form 414) is the modifiers' shared one.
using StepSequencer2SmallUI = ModifierSmallUI;

class StepSequencer2MidUI : public ModifierPanelUI {
public:
    static constexpr uint32_t kTargetID = 3;
    static constexpr uint32_t kMarkerID = 8;
    static constexpr int32_t kMarkerOffset = 6;

    StepSequencer2MidUI() : ModifierPanelUI(kTargetID) {}

    void registerParameterControls() override;
    bool onTimer(unsigned timerID) override;

    // The slider of "Step n" (1..16).
    static uint32_t stepSliderID(int step) { return step == 16 ? 59 : step == 1 ? 58 : uint32_t(58 + step); }

protected:
    // The step that plays now, read from the live audio data; 0 without.
    virtual int readCurrentStep();
};

} // namespace QZ::VANE::COMP
