/*
 * Packs an abstract control's type and index into one 32-bit fingerprint and, from that number
 * alone, reads them back, recognises selectors and builds display names.
 */
#include "src/database/AbstractEvent_AUDIO.h"

namespace QZ::VANE::AUDIO {

Event::AbstractEventFingerprint AbstractEvent::getAbstractFingerprint() const
{
    // The mask keeps the type out of the index bits. Type eBankN with index 2 gives 0x00020817,
    // which getHumanReadable shows as "Bank 3".
    return AbstractEventFingerprint{static_cast<uint32_t>(eAbstractEvent) |
                                    ((static_cast<uint32_t>(m_eType) & 0xFFu) << 8) |
                                    (static_cast<uint32_t>(m_uIndex) << 16)};
}

unsigned short AbstractEvent::getIndex(AbstractEventFingerprint fingerprint)
{
    return static_cast<unsigned short>(fingerprint.getValue() >> 16);
}

AbstractEvent::eAbstractTypes AbstractEvent::getType(AbstractEventFingerprint fingerprint)
{
    return static_cast<eAbstractTypes>((fingerprint.getValue() >> 8) & 0xFFu);
}

bool AbstractEvent::isPresetOrBankSelector(AbstractEventFingerprint fingerprint)
{
    // Relies on the selector types staying contiguous in the enum, 3 to 8.
    const eAbstractTypes type = getType(fingerprint);
    return type >= ePrevPreset && type <= eBankN;
}

std::string AbstractEvent::getHumanReadable(AbstractEventFingerprint fingerprint)
{
    // The index widens to int before the addition, so 65535 gives "65536" rather than wrapping to
    // 0.
    const std::string number = std::to_string(getIndex(fingerprint) + 1);
    switch (getType(fingerprint)) {
    case eController:
        return "Controller " + number;
    case eSwitch:
        return "Switch " + number;
    case ePrevPreset:
        return "Prev Preset";
    case eNextPreset:
        return "Next Preset";
    case ePresetN:
        return "Preset " + number;
    case ePrevBank:
        return "Prev Bank";
    case eNextBank:
        return "Next Bank";
    case eBankN:
        return "Bank " + number;
    // kNoAbstractFingerprint, with type 255, ends here.
    default:
        return std::string();
    }
}

} // namespace QZ::VANE::AUDIO
