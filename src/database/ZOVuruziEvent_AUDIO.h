// A switch (0 to 3) or the pedal (4) of the foot controller that sends its
// state as a tone on an audio input.
#pragma once

#include "src/database/FootControllerEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

class ZOVuruziEvent : public FootControllerEvent {
public:
    static constexpr int kPedal = 4;

    bool isBinary() const override { return getNumSwitch() != kPedal; }
    int32_t getEventType() const override { return eZOVuruziEvent; }

    // "DK1 Switch 1" to "DK1 Switch 4"; "DK1 Pedal" for 4 and above.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);
};

} // namespace QZ::VANE::AUDIO
