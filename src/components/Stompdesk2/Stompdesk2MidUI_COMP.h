// The Stompdesk 2 panel (form 400, every view, also the form manager's
// foot-controller form): the device's switches with their LEDs, the pedal,
// the preset number it displays, and per control its assignment.
#pragma once

#include "src/components/ZOVuruzi/FootControllerPanel_COMP.h"

namespace QZ::VANE::COMP {

class Stompdesk2MidUI : public FootControllerPanel {
public:
    static constexpr unsigned kPresetNumber = 3;
    static constexpr unsigned kPedal = 26;
    static constexpr unsigned kPedalMeter = 50;

    bool init() override;
    void registerParameterControls() override;
    bool onTimer(unsigned timerID) override;

    // The panel's switches 99 to 105 play the controls 0 to 6, anything
    // else the built-in pedal (9).
    static int translateControlToID(unsigned controlID);

protected:
    const std::vector<PlayedControl>& getPlayedControls() const override;
    QZ::VANE::AUDIO::Event::RealEventFingerprint fingerprintOf(int number) const override;
    void play(int number, float value) override;
    void updateAssignmentDisplays() override;
};

} // namespace QZ::VANE::COMP
