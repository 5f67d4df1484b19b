// A MIDI message from the host as a controller event: a copy of the whole
// host event, decoded whenever a question is asked.
#pragma once

#include "ab/src/Event_AB.h"
#include "src/database/Event_AUDIO.h"

namespace QZ::VANE::AUDIO {

class ABMidiEvent : public Event {
public:
    // Note on and off, control change (not bank select) and pitch bend.
    bool isSupported() const override;
    // Note on and note off.
    bool isBinary() const override;
    int32_t getEventType() const override { return eABMidiEvent; }
    // Note on 1; a controller's value / 127; pitch bend 0 at the lowest
    // position, 0.5 at the centre; everything else 0.
    float getFloatValue() const override;

    void setEvent(const QZ::AB::Event& event) { m_aEvent = event; }
    const QZ::AB::MidiEvent* getEvent() const { return &m_aEvent; }

private:
    QZ::AB::MidiEvent m_aEvent;
};

} // namespace QZ::VANE::AUDIO
