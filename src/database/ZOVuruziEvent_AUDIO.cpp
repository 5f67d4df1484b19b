/*
 * Builds the display name from the fingerprint's byte 1: 2 reads "DK1 Switch 3", 7 reads "DK1
 * Pedal".
 */
#include "src/database/ZOVuruziEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

std::string ZOVuruziEvent::getHumanReadable(RealEventFingerprint fingerprint)
{
    const uint32_t number = byte1Of(fingerprint);
    if (number < kPedal)
        return "DK1 Switch " + std::to_string(number + 1);
    return "DK1 Pedal";
}

} // namespace QZ::VANE::AUDIO
