/*
 * Classifies controls by number and names them for display, relying on the continuous ones being
 * consecutive.
 */
#include "src/database/Stompdesk2Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

bool Stompdesk2Event::isBinary() const
{
    const int number = getNumSwitch();
    // Only 7 to 10 fail this test, so 11 counts as binary.
    return number < kExternalPedal1 || number > kPresetDisplay;
}

std::string Stompdesk2Event::getHumanReadable(RealEventFingerprint fingerprint)
{
    const uint32_t number = byte1Of(fingerprint);
    // Numbers start at 0 but labels at 1: 5 gives "DK2 Switch 6".
    if (number < kKickDown)
        return "DK2 Switch " + std::to_string(number + 1);
    switch (number) {
    case kKickDown:
        return "DK2 KickDown";
    case kExternalPedal1:
        return "DK2 External Pedal 1";
    case kExternalPedal2:
        return "DK2 External Pedal 2";
    case kPedal:
        return "DK2 Pedal";
    default:
        return std::string();
    }
}

} // namespace QZ::VANE::AUDIO
