// An abstract control of the abstract event layer, driven by a real event
// (its source). It answers with its source's support and value; its own
// identity is the abstract fingerprint: kind 23 in bits 0-7, the abstract
// type in bits 8-15 and the index in bits 16-31. Its real fingerprint is 0.
// An abstract event must not outlive its source.
#pragma once

#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

class AbstractEvent : public Event {
public:
    enum eAbstractTypes : int32_t {
        eNone = 0,
        eController = 1, // a continuous control such as a pedal
        eSwitch = 2,
        ePrevPreset = 3,
        eNextPreset = 4,
        ePresetN = 5, // the index selects the preset
        ePrevBank = 6,
        eNextBank = 7,
        eBankN = 8, // the index selects the bank
    };

    bool isSupported() const override { return m_pSource != nullptr && m_pSource->isSupported(); }
    bool isBinary() const override { return m_bBinary; }
    RealEventFingerprint getFingerprint() const override { return RealEventFingerprint{}; }
    int32_t getEventType() const override { return eAbstractEvent; }
    float getFloatValue() const override { return m_pSource != nullptr ? m_pSource->getFloatValue() : 0.0f; }

    void setupEvent(unsigned short index, const Event* source)
    {
        m_uIndex = index;
        m_pSource = source;
    }
    void setIndex(unsigned short index) { m_uIndex = index; }
    unsigned short getIndex() const { return m_uIndex; }
    void setType(eAbstractTypes type) { m_eType = type; }
    eAbstractTypes getType() const { return m_eType; }
    void setBinary(bool binary) { m_bBinary = binary; }
    const Event* getSource() const { return m_pSource; }

    AbstractEventFingerprint getAbstractFingerprint() const;

    // ---- on an abstract fingerprint
    static unsigned short getIndex(AbstractEventFingerprint fingerprint);
    static eAbstractTypes getType(AbstractEventFingerprint fingerprint);
    // The types 3 to 8 select presets and banks.
    static bool isPresetOrBankSelector(AbstractEventFingerprint fingerprint);
    // "Controller 1", "Switch 4", "Prev Preset", "Preset 1", "Bank 2" ... with
    // the index counted from 1; empty for type 0 and unknown types.
    static std::string getHumanReadable(AbstractEventFingerprint fingerprint);

private:
    uint16_t m_uIndex = 0;
    const Event* m_pSource = nullptr;
    eAbstractTypes m_eType = eNone;
    bool m_bBinary = false;
};

} // namespace QZ::VANE::AUDIO
