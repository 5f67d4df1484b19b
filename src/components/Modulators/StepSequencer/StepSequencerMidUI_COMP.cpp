/*
 * Connects the panel's controls to the parameters by name and lets a timer move a marker onto the
 * switch of the playing step. The big panel reuses the mid panel's connections, with the virtual
 * ID getters supplying its differing control IDs, and adds its four knobs.
 */
#include "src/components/Modulators/StepSequencer/StepSequencerMidUI_COMP.h"

#include "src/components/Modulators/StepNames_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencerAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

// The IDs do not follow step order: steps 1 to 4 give 124 to 127, 5 to 12 give 112 to 119, 13 to
// 15 give 121 to 123, and 16 gives 120.
uint32_t StepSequencerMidUI::stepSwitchID(int step)
{
    if (step <= 4)
        return uint32_t(123 + step);
    if (step <= 12)
        return uint32_t(107 + step);
    if (step <= 15)
        return uint32_t(108 + step);
    return 120;
}

// The clock's step counts from 0 and the switches from 1, so step 3 gives the switch of "Step 4".
uint32_t StepSequencerMidUI::markerSwitchID(int step)
{
    return stepSwitchID(step >= 1 && step <= 15 ? step + 1 : 1);
}

void StepSequencerMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    for (int step = 1; step <= 16; ++step)
        connectPoller(stepSwitchID(step), StepNames::name(step - 1));
    connectPollers({{128, "Legato"},
                    {132, "4th"},
                    {131, "8th"},
                    {130, "16th"},
                    {129, "32th"},
                    {getNumStepsID(), "Num Steps"},
                    {24, "Decrement Steps"},
                    {getIncrementID(), "Increment Steps"}});
}

void StepSequencerBigUI::registerParameterControls()
{
    StepSequencerMidUI::registerParameterControls();
    connectPollers({{54, "Width"}, {55, "Attack"}, {56, "Decay"}, {57, "Offset"}});
}

int StepSequencerMidUI::readCurrentStep()
{
    // The blocker lives until the return, so it covers the read of the step too.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<StepSequencerAudioData*>(getAudioData(blocker));
    return data != nullptr ? data->getStep() : 0;
}

bool StepSequencerMidUI::onTimer(unsigned timerID)
{
    const bool handled = ModifierPanelUI::onTimer(timerID);
    QZ::XGL::Control* marker = getControl(getMarkerID());
    QZ::XGL::Control* step = getControl(markerSwitchID(readCurrentStep()));
    // Moves the marker only when the step has changed, which spares a reposition on the other
    // ticks.
    if (marker != nullptr && step != nullptr && marker->getPosition() != step->getPosition())
        marker->setPosition(step->getPosition());
    return handled;
}

} // namespace QZ::VANE::COMP
