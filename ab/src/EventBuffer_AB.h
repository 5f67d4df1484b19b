// The time-ordered list of the events of the current audio block, read by
// the instrument in sample order while it renders. Elements come from a
// lock-free pool and go back to it when removed.
#pragma once

#include "ab/src/AtomicStack_AB.h"
#include "ab/src/BeatTickTime_AB.h"
#include "ab/src/Event_AB.h"
#include "gp/src/Common/AtomicRegularAllocator_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::AB {

class InterfaceBase;

using EventStack = AtomicStack<BufferedEvent>;
// Lock-free pool of event elements, safe to take from and return to on any
// thread.
using EventPool = QZ::GP::Atomic::RegularAllocator;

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

    // Each insert takes an element from the pool and returns it. The pool is
    // never grown here (inserts run on the audio thread): when it is empty
    // the event is dropped and counted, the result is null and the buffer
    // is unchanged. The pool's owner sizes it for a block's worth of events.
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
    // Events dropped by inserts since construction (any thread may read it).
    uint32_t getDroppedCount() const { return m_uDropped.load(std::memory_order_relaxed); }
    // Counts an event dropped on its way to this buffer (any thread).
    void countDropped() { m_uDropped.fetch_add(1, std::memory_order_relaxed); }

    // Pool access shared with the interface's posting and discarding. A take
    // never adds memory to the pool unless asked to grow (for threads other
    // than the audio thread); null when no element can be had.
    static BufferedEvent* takeElement(EventPool& pool, bool grow = false);
    static void returnElement(EventPool& pool, BufferedEvent* element);

private:
    BufferedEvent* newElement(int32_t type, uint32_t position);
    BufferedEvent* insertPositionEvent(uint32_t position, unsigned char status, const BeatTickTime& time);
    void unlink(BufferedEvent* element);

    EventPool& m_pool;
    BufferedEvent* m_pFirst = nullptr;
    BufferedEvent* m_pLast = nullptr;
    std::atomic<uint32_t> m_uDropped{0};
};

} // namespace QZ::AB
