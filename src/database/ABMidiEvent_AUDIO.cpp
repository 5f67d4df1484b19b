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

float ABMidiEvent::getFloatValue() const
{
    const MidiEvent midi(m_aEvent);
    switch (midi.getEventType()) {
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

} // namespace QZ::VANE::AUDIO
