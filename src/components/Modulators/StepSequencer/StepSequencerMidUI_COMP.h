// The step sequencer's mid panel (form 391) and big panel (form 413): the
// sixteen step switches, legato, the note lengths, the step count with its
// buttons, on the big panel also width, attack, decay and offset; a marker
// sits on the switch of the step that plays.
#pragma once

#include "src/components/Modulators/ModifierPanelUI_COMP.h"
#include "src/components/Modulators/ModifierSmallUI_COMP.h"

namespace QZ::VANE::COMP {

// The small panel (form 392) is the modifiers' shared one.
using StepSequencerSmallUI = ModifierSmallUI;

class StepSequencerMidUI : public ModifierPanelUI {
public:
    static constexpr uint32_t kTargetID = 3;

    StepSequencerMidUI() : ModifierPanelUI(kTargetID) {}

    int getSwitchToBigViewID() const override { return 33; }
    void registerParameterControls() override;
    bool onTimer(unsigned timerID) override;

    // The switch of "Step n" (1..16).
    static uint32_t stepSwitchID(int step);
    // The switch the marker covers while step plays: the next step's, or
    // "Step 1" for a step outside 1..15.
    static uint32_t markerSwitchID(int step);

protected:
    virtual uint32_t getMarkerID() const { return 8; }
    virtual uint32_t getNumStepsID() const { return 35; }
    virtual uint32_t getIncrementID() const { return 32; }
    // The step that plays now, read from the live audio data; 0 without.
    virtual int readCurrentStep();
};

// The big panel: the same with the sound knobs.
class StepSequencerBigUI : public StepSequencerMidUI {
public:
    int getSwitchToMidViewID() const override { return 1; }
    int getSwitchToSmallViewID() const override { return -1; }
    int getSwitchToBigViewID() const override { return -1; }
    void registerParameterControls() override;

protected:
    uint32_t getMarkerID() const override { return 4; }
    uint32_t getNumStepsID() const override { return 33; }
    uint32_t getIncrementID() const override { return 34; }
};

} // namespace QZ::VANE::COMP
