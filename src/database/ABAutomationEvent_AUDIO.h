// A host-automation change of one automation slot as a controller event.
#pragma once

#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

class ABAutomationEvent : public Event {
public:
    bool isSupported() const override { return true; }
    bool isBinary() const override { return false; }
    // Kind 4 with the low 16 bits of the slot index in bits 16-31.
    RealEventFingerprint getFingerprint() const override { return makeFingerprint(eABAutomationEvent, 0, m_uIndex); }
    int32_t getEventType() const override { return eABAutomationEvent; }
    float getFloatValue() const override { return m_fValue; }

    void setIndex(unsigned long slot) { m_uIndex = static_cast<uint32_t>(slot); }
    unsigned long getIndex() const { return m_uIndex; }
    // Below 0 or not a number: 0; above 1: 1.
    void setValue(float value) { m_fValue = clampValue(value); }
    float getValue() const { return m_fValue; }

    // "Automation #549": the slot, counted from 0.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);

private:
    uint32_t m_uIndex = 0;
    float m_fValue = 0.0f;
};

} // namespace QZ::VANE::AUDIO
