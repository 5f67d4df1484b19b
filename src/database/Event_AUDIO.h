// The base of every controller event that reaches real-time control: MIDI
// from the host, a host-automation change, and the events of the keyboard and
// the foot controllers. An event holds no data of its own; each kind answers
// whether real-time control handles it, whether it is an on/off switch, which
// kind it is and its value from 0 to 1. Events do not change once set up.
#pragma once

#include <cstdint>

namespace QZ::VANE::AUDIO {

// The kinds of controller events.
enum KorvaneEvents : int32_t {
    eABMidiEvent = 1,
    eABAutomationEvent = 4,
    eKeyboardEvent = 20,
    eZOVuruziEvent = 22,
    eAbstractEvent = 23,
    eStompdesk2Event = 24,
};

class Event {
public:
    virtual ~Event() = default;

    virtual bool isSupported() const { return false; }
    virtual bool isBinary() const { return false; }
    virtual int32_t getEventType() const { return 0; }
    virtual float getFloatValue() const { return 0.0f; }
};

} // namespace QZ::VANE::AUDIO
