// What the events of both foot controllers share: a switch or control
// number and a value from 0 to 1. The fingerprint is the kind with the
// number's low byte in bits 8-15.
#pragma once

#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

class FootControllerEvent : public Event {
public:
    bool isSupported() const override { return true; }
    RealEventFingerprint getFingerprint() const override
    {
        return makeFingerprint(static_cast<KorvaneEvents>(getEventType()), static_cast<uint32_t>(m_iNumber), 0);
    }
    float getFloatValue() const override { return m_fValue; }

    // Stores the number and the value, clamped to 0..1 (not a number gives 0).
    void setupEvent(int number, float value)
    {
        m_iNumber = number;
        m_fValue = clampValue(value);
    }
    int getNumSwitch() const { return m_iNumber; }
    float getValue() const { return m_fValue; }

protected:
    FootControllerEvent() = default;

private:
    int32_t m_iNumber = 0;
    float m_fValue = 0.0f;
};

} // namespace QZ::VANE::AUDIO
