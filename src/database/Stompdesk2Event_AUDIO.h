// A control of the USB foot controller Stompdesk 2: switches 0 to 5, the
// kick-down switch 6, external pedals 7 and 8, the built-in pedal 9 and the
// preset-number display 10.
#pragma once

#include "src/database/FootControllerEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

class Stompdesk2Event : public FootControllerEvent {
public:
    static constexpr int kKickDown = 6;
    static constexpr int kExternalPedal1 = 7;
    static constexpr int kExternalPedal2 = 8;
    static constexpr int kPedal = 9;
    static constexpr int kPresetDisplay = 10;

    // The pedals and the display are continuous; everything else switches.
    bool isBinary() const override;
    int32_t getEventType() const override { return eStompdesk2Event; }

    // "DK2 Switch 1" to "DK2 Switch 6", "DK2 KickDown", "DK2 External Pedal 1",
    // "DK2 External Pedal 2", "DK2 Pedal"; empty for anything else.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);
};

} // namespace QZ::VANE::AUDIO
