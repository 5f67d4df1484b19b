// The host event record passed by value between host adaptor, interface and
// instrument, and its buffered form with the links of stacks and buffers.
#pragma once

#include <cstdint>
#include <cstring>

namespace QZ::AB {

enum eEventType : int32_t {
    eEventMidi = 1,       // MIDI message, also MIDI clock and song position
    eEventAutomation = 3, // host automation of a parameter
    eEventTempo = 4       // tempo and time signature
};

// Six 32-bit words, 24 bytes.
struct Event {
    uint32_t size = 24;
    int32_t type = 0;
    uint32_t position = 0; // sample offset inside the current block
    uint32_t index = 0;    // automation: parameter index
    uint8_t data[4] = {0, 0, 0, 0};
    uint32_t extra = 0;    // tempo (float bits), leftover ticks, or report action

    Event() = default;
    explicit Event(int32_t t) : type(t) {}

    float getDataFloat() const
    {
        float v;
        std::memcpy(&v, data, 4);
        return v;
    }
    void setDataFloat(float v) { std::memcpy(data, &v, 4); }
    uint32_t getDataWord() const
    {
        uint32_t v;
        std::memcpy(&v, data, 4);
        return v;
    }
    void setDataWord(uint32_t v) { std::memcpy(data, &v, 4); }
    float getExtraFloat() const
    {
        float v;
        std::memcpy(&v, &extra, 4);
        return v;
    }
    void setExtraFloat(float v) { std::memcpy(&extra, &v, 4); }
};
static_assert(sizeof(Event) == 24, "the event record is six 32-bit words");

// A type-1 record handed to the host adaptor for sending.
using MidiEvent = Event;

// Actions of automation reports (the extra word of a report).
enum eAutomationAction : uint32_t { eActionTouch = 1, eActionChange = 2, eActionRelease = 3 };

struct BufferedEvent {
    Event event;
    BufferedEvent* stackNext = nullptr; // the element below it in a stack
    BufferedEvent* prev = nullptr;      // neighbours in an event buffer
    BufferedEvent* next = nullptr;
};

} // namespace QZ::AB
