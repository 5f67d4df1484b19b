/*
 * Connects the panel's controls to the audio unit's parameters and feeds the two level meters on
 * timer ticks. The names given to connectPoller match those AudioOutComponentAU registers, so a
 * rename has to be made in both. The meter levels are not parameters: onTimer reads them straight
 * from the audio data.
 */
#include "src/components/AudioOut/AudioOutCompMidUI_COMP.h"

#include "src/components/Panels/PanelControls_COMP.h"
#include "src/components/AudioOut/AudioOutAudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

namespace QZ::VANE::COMP {

bool AudioOutCompMidUI::init()
{
    const bool ok = ComponentUI::init();
    PANEL::setHint(*this, eLearnVolume, "Press and play as loud as you can to set Volume automatically");
    return ok;
}

void AudioOutCompMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    connectPoller(ePresetVolume, "Preset Volume");
    connectPoller(eMasterVolume, "Master Volume");
    connectPoller(eLimiterLamp, "Lamp");
    disable(eLimiterLamp, true); // shows the limiter at work, never pressed
    connectPoller(eLimiter, "Limiter On/Off");
    connectPoller(eLearnVolume, "Learn Volume");
}

bool AudioOutCompMidUI::onTimer(unsigned int)
{
    // Without audio data both levels stay at zero and the meters show that.
    float left = 0.0f;
    float right = 0.0f;
    {
        // The inner scope releases the blocker before showPeaks runs, so it covers just the two
        // reads.
        AUDIO::RackBlocker blocker;
        if (auto* data = static_cast<AudioOutAudioData*>(getAudioData(blocker))) {
            data->getMaxLeftLevel(left);
            data->getMaxRightLevel(right);
        }
    }
    PANEL::showPeaks(*this, left, right);
    return true;
}

} // namespace QZ::VANE::COMP
