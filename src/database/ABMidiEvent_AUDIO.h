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
    // Kind 1; bits 8-15 the message type (0 for notes, on and off alike,
    // 2 control change, 7 pitch bend, 0 anything else), bits 16-23 the note
    // or controller number, bits 24-31 the channel.
    RealEventFingerprint getFingerprint() const override;
    int32_t getEventType() const override { return eABMidiEvent; }
    // Note on 1; a controller's value / 127; pitch bend 0 at the lowest
    // position, 0.5 at the centre; everything else 0.
    float getFloatValue() const override;

    void setEvent(const QZ::AB::Event& event) { m_aEvent = event; }
    const QZ::AB::MidiEvent* getEvent() const { return &m_aEvent; }

    // "MIDI Key 60 on", "MIDI CC: # 7", "MIDI Pitch Bend"; the channel is
    // not shown.
    static std::string getHumanReadable(RealEventFingerprint fingerprint);

private:
    QZ::AB::MidiEvent m_aEvent;
};

} // namespace QZ::VANE::AUDIO
