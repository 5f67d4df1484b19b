/*
 * Names a slot from its fingerprint alone, so slot 65541 shows as 5.
 */
#include "src/database/ABAutomationEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

std::string ABAutomationEvent::getHumanReadable(RealEventFingerprint fingerprint)
{
    return "Automation #" + std::to_string(upperOf(fingerprint));
}

} // namespace QZ::VANE::AUDIO
