/*
 * Packs and unpacks the 32-bit fingerprints that identify controls, and limits event values to
 * 0..1. The kind in the low byte drives the naming: it is decoded first, then the matching event
 * class forms the text from the whole fingerprint.
 */
#include "src/database/Event_AUDIO.h"

#include "src/database/ABAutomationEvent_AUDIO.h"
#include "src/database/ABMidiEvent_AUDIO.h"
#include "src/database/KeyboardEvent_AUDIO.h"
#include "src/database/Stompdesk2Event_AUDIO.h"
#include "src/database/ZOVuruziEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

int32_t Event::decodeEventType(RealEventFingerprint fingerprint)
{
    return static_cast<int32_t>(fingerprint.getValue() & 0xFFu);
}

void Event::encodeEventType(RealEventFingerprint& fingerprint, KorvaneEvents kind) const
{
    // Clearing the low byte first keeps the old kind's bits out of the new one: 0x00050316 with
    // kind 24 becomes 0x00050318.
    fingerprint = RealEventFingerprint{(fingerprint.getValue() & 0xFFFFFF00u) | (static_cast<uint32_t>(kind) & 0xFFu)};
}

std::string Event::getHumanReadable(RealEventFingerprint fingerprint)
{
    switch (decodeEventType(fingerprint)) {
    case eABMidiEvent:
        return ABMidiEvent::getHumanReadable(fingerprint);
    case eABAutomationEvent:
        return ABAutomationEvent::getHumanReadable(fingerprint);
    case eKeyboardEvent:
        return KeyboardEvent::getHumanReadable(fingerprint);
    case eZOVuruziEvent:
        return ZOVuruziEvent::getHumanReadable(fingerprint);
    case eStompdesk2Event:
        return Stompdesk2Event::getHumanReadable(fingerprint);
    default:
        return std::string();
    }
}

float Event::clampValue(float value)
{
    // The negated test also catches a NaN.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

Event::RealEventFingerprint Event::makeFingerprint(KorvaneEvents kind, uint32_t bits8to15, uint32_t bits16to31)
{
    // Masking before shifting keeps an oversized part out of its neighbour's bits. Kind 24 with
    // byte 3 gives 0x318; byte 259 gives the same.
    return RealEventFingerprint{(static_cast<uint32_t>(kind) & 0xFFu) | ((bits8to15 & 0xFFu) << 8) |
                                ((bits16to31 & 0xFFFFu) << 16)};
}

} // namespace QZ::VANE::AUDIO
