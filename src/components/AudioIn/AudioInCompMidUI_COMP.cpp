/*
 * Connects the controls of Audio In's mid form to parameters by name and refreshes what the
 * parameters do not drive. A flag taken from the preference decides whether the two Stompdesk
 * switches get hints, pollers and enabling, so the three places that test it must agree. The timer
 * copies the meter peaks and the controller's state out of the audio data and then updates the
 * panel.
 */
#include "src/components/AudioIn/AudioInCompMidUI_COMP.h"

#include "src/components/AudioIn/AudioInAudioData_COMP.h"
#include "src/components/AudioIn/AudioInComponent_COMP.h"
#include "src/components/Panels/PanelControls_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "xgl/src/Controls/SelectorControl_XGL.h"

namespace QZ::VANE::COMP {

AudioInCompMidUI::AudioInCompMidUI() : m_bUSBController(AudioInComponent::usesUSBController()) {}

bool AudioInCompMidUI::init()
{
    const bool ok = ComponentUI::init();
    PANEL::setHint(*this, eLeft, "Press if audio input is on the left channel");
    PANEL::setHint(*this, eRight, "Press if audio input is on the right channel");
    PANEL::setHint(*this, eBoth, "Press if you use two audio inputs");
    if (!m_bUSBController) {
        PANEL::setHint(*this, eStompdesk, "Press if you use the Stompdesk");
        PANEL::setHint(*this, eAutoSelect, "Press if you use the Stompdesk");
    }
    PANEL::setHint(*this, eGate, "Turn on Noise Reduction");
    PANEL::setHint(*this, eThreshold, "Set Noise Reduction Threshold");
    PANEL::setHint(*this, eLearnThreshold, "Press while not playing to set Threshold automatically");
    PANEL::setHint(*this, eLearnVolume, "Press and play as loud as you can to set Volume automatically");
    PANEL::setHint(*this, eVolume, "Set Input Volume");
    // The cast gives null when the form has no such selector; the limit is then skipped and init
    // still returns the base result.
    if (auto* threshold = dynamic_cast<QZ::XGL::SelectorControl*>(getControl(eThreshold)))
        threshold->setMaxValue(kThresholdMax);
    return ok;
}

void AudioInCompMidUI::registerParameterControls()
{
    ComponentUI::registerParameterControls();
    if (!m_bUSBController) {
        connectPoller(eAutoSelect, "Auto Select Channels");
        connectPoller(eStompdesk, "Stompdesk On/Off");
    }
    connectPoller(eLeft, "Left Channel");
    connectPoller(eRight, "Right Channel");
    connectPoller(eBoth, "Both Channels");
    connectPoller(eVolume, "Volume");
    connectPoller(eGate, "Gate");
    connectPoller(eGateLamp, "Lamp");
    disable(eGateLamp, true); // shows the gate, never pressed
    connectPoller(eThreshold, "Threshold");
    connectPoller(eLearnThreshold, "Learn");
    connectPoller(eLearnVolume, "Learn Volume");
}

bool AudioInCompMidUI::onTimer(unsigned int)
{
    // These defaults serve a tick without audio data: the meters get 0 and the auto-select switch
    // stays usable.
    float left = 0.0f;
    float right = 0.0f;
    bool active = true;
    {
        // Held only for the reads; the panel is updated from the copies after its release. Reading
        // a level also resets its held peak.
        AUDIO::RackBlocker blocker;
        if (auto* data = static_cast<AudioInAudioData*>(getAudioData(blocker))) {
            data->getLeftChannelLevel(left);
            data->getRightChannelLevel(right);
            active = data->getStompdeskOnOff();
        }
    }
    PANEL::showPeaks(*this, left, right);
    if (!m_bUSBController)
        disable(eAutoSelect, !active);
    return true;
}

void AudioInCompMidUI::invalidate(uint32_t aspects)
{
    // Refreshed before the base class runs, so that whatever it triggers sees the new preference.
    m_bUSBController = AudioInComponent::usesUSBController();
    ComponentUI::invalidate(aspects);
}

} // namespace QZ::VANE::COMP
