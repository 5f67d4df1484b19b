// The audio-signal foot controller's panel (form 31, every view): what the
// decoder sees, calibration, and per control its assignment.
#pragma once

#include "src/components/ZOVuruzi/FootControllerPanel_COMP.h"

namespace QZ::VANE::COMP {

class ZOVuruziMidUI : public FootControllerPanel {
public:
    static constexpr unsigned kPedal = 26;
    static constexpr unsigned kPedalMeter = 50;
    static constexpr unsigned kStatus = 24;
    static constexpr unsigned kOverload = 53;
    // Status pictures.
    enum eStatus : uint32_t { eSearching = 0, eDecoderOff = 1, eFoundLeft = 2, eFoundRight = 3 };

    bool init() override;
    void registerParameterControls() override;
    bool onTimer(unsigned timerID) override;

    // The controller ID a panel control plays: 5, 33, 34, 35 the switches
    // 0 to 3, anything else the pedal (4).
    static int translateControlToID(unsigned controlID);
    static eStatus statusOf(bool decoderOn, bool left, bool right);

protected:
    const std::vector<PlayedControl>& getPlayedControls() const override;
    QZ::VANE::AUDIO::Event::RealEventFingerprint fingerprintOf(int number) const override;
    void play(int number, float value) override;
    void updateAssignmentDisplays() override;
};

} // namespace QZ::VANE::COMP
