/*
 * Answers questions about the stored host message by building a decoder from it in each call, so
 * nothing is cached and a new setEvent counts at once. The fingerprint says where a message comes
 * from and leaves out its value, which getFloatValue gives. The readable name needs a fingerprint
 * and no event.
 */
#include "src/database/ABMidiEvent_AUDIO.h"

#include "src/components/Framework/MidiEvent_COMP.h"

namespace QZ::VANE::AUDIO {

using COMP::MidiEvent;

bool ABMidiEvent::isSupported() const
{
    switch (MidiEvent(m_aEvent).getEventType()) {
    case MidiEvent::eNoteOn:
    case MidiEvent::eNoteOff:
    case MidiEvent::eControlChange:
    case MidiEvent::ePitchBend:
        return true;
    default:
        return false;
    }
}

bool ABMidiEvent::isBinary() const
{
    const int32_t type = MidiEvent(m_aEvent).getEventType();
    return type == MidiEvent::eNoteOn || type == MidiEvent::eNoteOff;
}

Event::RealEventFingerprint ABMidiEvent::getFingerprint() const
{
    const MidiEvent midi(m_aEvent);
    const auto channel = static_cast<uint32_t>(midi.getMIDIChannel());
    switch (midi.getEventType()) {
    case MidiEvent::eNoteOn:
    case MidiEvent::eNoteOff:
        // Note on and off share the fingerprint, so a learned key sees both.
        return makeFingerprint(eABMidiEvent, MidiEvent::eNoteOn,
                               static_cast<uint32_t>(midi.getNote()) | (channel << 8));
    // Controller 7 on channel 2 gives 7 | 0x200 = 0x207; on another channel it is a different
    // source.
    case MidiEvent::eControlChange:
        return makeFingerprint(eABMidiEvent, MidiEvent::eControlChange,
                               static_cast<uint32_t>(midi.getControllerNumber()) | (channel << 8));
    case MidiEvent::ePitchBend:
        return makeFingerprint(eABMidiEvent, MidiEvent::ePitchBend, channel << 8);
    // The channel alone is kept, so unsupported messages of one channel share a fingerprint.
    default:
        return makeFingerprint(eABMidiEvent, 0, channel << 8);
    }
}

float ABMidiEvent::getFloatValue() const
{
    const MidiEvent midi(m_aEvent);
    switch (midi.getEventType()) {
    // Velocity is ignored; note off takes the default and gives 0.
    case MidiEvent::eNoteOn:
        return 1.0f;
    case MidiEvent::eControlChange:
        return midi.getControllerValue();
    case MidiEvent::ePitchBend:
        // The decoder gives the bend around its centre as -1 .. almost 1.
        return (midi.getControllerValue() + 1.0f) * 0.5f;
    default:
        return 0.0f;
    }
}

std::string ABMidiEvent::getHumanReadable(RealEventFingerprint fingerprint)
{
    // The mask drops the channel: 0x207 leaves 7.
    const std::string number = std::to_string(upperOf(fingerprint) & 0xFFu);
    switch (byte1Of(fingerprint)) {
    case MidiEvent::eNoteOn:
        return "MIDI Key " + number + " on";
    // getFingerprint does not produce this type, as it files note off under eNoteOn.
    case MidiEvent::eNoteOff:
        return "MIDI Key " + number + " off";
    case MidiEvent::eControlChange:
        return "MIDI CC: # " + number;
    case MidiEvent::ePitchBend:
        return "MIDI Pitch Bend";
    default:
        return std::string();
    }
}

} // namespace QZ::VANE::AUDIO
