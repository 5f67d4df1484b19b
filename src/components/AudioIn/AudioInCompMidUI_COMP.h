// Audio In's mid panel: channel selection, input volume with its learn
// button, the noise gate with threshold, learn button and lamp, and two
// output meters. With the USB foot controller in use (preference
// "Stompdesk2", form 246) the audio-tone controller's switches are not
// there; without it (form 10) they are, and the auto-select switch is
// usable only while that controller is active.
#pragma once

#include "src/components/Framework/ComponentUI_COMP.h"

namespace QZ::VANE::COMP {

class AudioInCompMidUI : public ComponentUI {
public:
    // Controls of the form.
    enum eControl : unsigned {
        eSmallView = 1,
        eVolume = 7,
        eThreshold = 17,
        eLeftMeter = 51,
        eRightMeter = 52,
        eLeft = 102,
        eRight = 103,
        eGate = 104,
        eGateLamp = 105,
        eBoth = 106,
        eLearnThreshold = 107,
        eAutoSelect = 109,
        eStompdesk = 111,
        eLearnVolume = 112,
    };
    // The threshold selector's top: the parameter's real range ends there.
    static constexpr float kThresholdMax = 0.6666667f;

    AudioInCompMidUI();

    int getSwitchToSmallViewID() const override { return eSmallView; }
    bool init() override;
    void registerParameterControls() override;
    bool onTimer(unsigned int timerID) override;
    // Reads the preference again: the controller may have been plugged in.
    void invalidate(uint32_t aspects) override;

    bool usesUSBController() const { return m_bUSBController; }

private:
    bool m_bUSBController;
};

} // namespace QZ::VANE::COMP
