/*
 * Connects the mid panel's controls to parameters by name and moves the marker on each timer tick.
 * onTimer asks readCurrentStep for the live step, picks that step's slider and places the marker
 * relative to it.
 */
#include "src/components/Modulators/StepSequencer2/StepSequencer2MidUI_COMP.h"

#include "src/components/Modulators/StepNames_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2AudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

void StepSequencer2MidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    for (int step = 1; step <= 16; ++step)
        connectPoller(stepSliderID(step), StepNames::name(step - 1));
    connectPollers({{132, "4th"},
                    {131, "8th"},
                    {130, "16th"},
                    {129, "32th"},
                    {55, "Slide"},
                    {33, "Num Steps"},
                    {24, "Decrement Steps"},
                    {32, "Increment Steps"}});
}

int StepSequencer2MidUI::readCurrentStep()
{
    // The blocker is passed to getAudioData and stays in scope until the step has been read.
    QZ::VANE::AUDIO::RackBlocker blocker;
    auto* data = static_cast<StepSequencer2AudioData*>(getAudioData(blocker));
    return data != nullptr ? data->getStep() : 0;
}

bool StepSequencer2MidUI::onTimer(unsigned timerID)
{
    const bool handled = ModifierPanelUI::onTimer(timerID);
    const int step = readCurrentStep();
    QZ::XGL::Control* marker = getControl(kMarkerID);
    // The step counts from 0 and the sliders from 1, so step 3 picks slider 4 (id 62); a step
    // outside 1..15 picks the first.
    QZ::XGL::Control* slider = getControl(stepSliderID(step >= 1 && step <= 15 ? step + 1 : 1));
    if (marker == nullptr || slider == nullptr)
        return handled;
    const QZ::GP::Rect& r = marker->getPosition();
    const int32_t left = slider->getPosition().x1 + kMarkerOffset;
    // Only a changed left edge moves the marker; its width and height stay.
    if (r.x1 != left)
        marker->setPosition(QZ::GP::Rect(left, r.y1, left + r.getWidth(), r.y2));
    return handled;
}

} // namespace QZ::VANE::COMP
