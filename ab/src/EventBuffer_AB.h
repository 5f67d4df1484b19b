// The time-ordered list of the events of the current audio block, read by
// the instrument in sample order while it renders. Elements come from a
// lock-free pool and go back to it when removed.
#pragma once

#include "ab/src/AtomicStack_AB.h"
#include "ab/src/BeatTickTime_AB.h"
#include "ab/src/EventPool_AB.h"
#include "ab/src/Event_AB.h"

#include <cstdint>

namespace QZ::AB {

class InterfaceBase;

using EventStack = AtomicStack<BufferedEvent>;

class EventBuffer {
public:
    explicit EventBuffer(EventPool& pool);
    // Elements still in the list are not returned (owners call removeAll).
    ~EventBuffer();
    EventBuffer(const EventBuffer&) = delete;
    EventBuffer& operator=(const EventBuffer&) = delete;

    // Links an element in after every element at the same or an earlier
    // position, so equal positions keep their insertion order.
    void insertEvent(BufferedEvent* element);

    // Each insert takes an element from the pool (growing it by a packet when
    // empty; std::bad_alloc when that fails, buffer unchanged).
    BufferedEvent* insertMidiEvent(uint32_t position, uint32_t message);
    BufferedEvent* insertMidiEvent(uint32_t position, const unsigned char* bytes);
    BufferedEvent* insertMidiEvent(uint32_t position, unsigned char status, unsigned char data1,
                                   unsigned char data2);
    BufferedEvent* insertAutomationEvent(uint32_t position, uint32_t index, float value);
    BufferedEvent* insertTempoEvent(uint32_t position, double tempo, unsigned numerator, unsigned denominator);
    BufferedEvent* insertClockEvent(uint32_t position, const BeatTickTime& time);
    BufferedEvent* insertSongPosEvent(uint32_t position, const BeatTickTime& time);

    // Moves every element of the stack into the list, oldest first; with an
    // interface whose event-position scaling is on, positions are scaled by
    // its internal/host rate ratio.
    void insertEventsFrom(EventStack& stack, const InterfaceBase* interface);

    // Reading protocol: true with the event copied to out when an event is
    // due at position; otherwise false, and the position of the next event
    // (or -1) in nextPosition.
    bool getNextEvent(BufferedEvent*& cursor, int32_t position, Event* out, int32_t* nextPosition) const;

    // Drops the events before frames and moves the rest frames earlier.
    void removeAndRecalc(uint32_t frames);
    // Returns every element to the pool.
    void removeAll();

    bool isEmpty() const { return m_pFirst == nullptr; }
    const BufferedEvent* getFirst() const { return m_pFirst; }

    // Pool access shared with the interface's posting and discarding.
    static BufferedEvent* takeElement(EventPool& pool);
    static void returnElement(EventPool& pool, BufferedEvent* element);

private:
    BufferedEvent* newElement(int32_t type, uint32_t position);
    BufferedEvent* insertPositionEvent(uint32_t position, unsigned char status, const BeatTickTime& time);
    void unlink(BufferedEvent* element);

    EventPool& m_pool;
    BufferedEvent* m_pFirst = nullptr;
    BufferedEvent* m_pLast = nullptr;
};

} // namespace QZ::AB
