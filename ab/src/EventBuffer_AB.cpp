/*
 * Keeps one audio block's events in a doubly linked list sorted by position. The insert methods
 * fill a fresh pool element and pass it to insertEvent, which finds its place; insertEventsFrom
 * links in elements that arrive through a stack. A reader walks the list with getNextEvent and its
 * own cursor, and removeAndRecalc prepares what is left for the next block. The links have no
 * locking, so inserting, reading and removing must not overlap between threads.
 */
#include "ab/src/EventBuffer_AB.h"

#include "ab/src/InterfaceBase_AB.h"

#include <cstring>
#include <new>

namespace QZ::AB {

BufferedEvent* EventBuffer::takeElement(EventPool& pool, bool grow)
{
    void* p = grow ? pool.allocate() : pool.tryAllocate();
    // Constructing in place resets the event fields and all three links left from an earlier use.
    return p != nullptr ? new (p) BufferedEvent() : nullptr;
}

void EventBuffer::returnElement(EventPool& pool, BufferedEvent* element)
{
    pool.deallocate(element);
}

EventBuffer::EventBuffer(EventPool& pool) : m_pool(pool) {}

EventBuffer::~EventBuffer() = default;

// With positions 0, 10, 10, 20 in the list, a new event at 10 goes between the second 10 and 20.
// Both links of the element are overwritten, so it must not be in a list already.
void EventBuffer::insertEvent(BufferedEvent* element)
{
    // Usually events arrive in order: look from the end for the last element
    // at or before the new position; equal positions keep insertion order.
    BufferedEvent* after = m_pLast;
    while (after != nullptr && after->event.position > element->event.position)
        after = after->prev;
    element->prev = after;
    element->next = after != nullptr ? after->next : m_pFirst;
    if (element->next != nullptr)
        element->next->prev = element;
    else
        m_pLast = element;
    if (after != nullptr)
        after->next = element;
    else
        m_pFirst = element;
}

// The element comes back unlinked. Callers fill in the rest and then call insertEvent, which sorts
// by the position set here.
BufferedEvent* EventBuffer::newElement(int32_t type, uint32_t position)
{
    BufferedEvent* e = takeElement(m_pool);
    if (e == nullptr) {
        countDropped();
        return nullptr;
    }
    e->event.type = type;
    e->event.position = position;
    return e;
}

BufferedEvent* EventBuffer::insertMidiEvent(uint32_t position, uint32_t message)
{
    BufferedEvent* e = newElement(eEventMidi, position);
    if (e == nullptr)
        return nullptr;
    // The word is copied in memory order: on a little-endian machine 0x00643C90 becomes the bytes
    // 90 3C 64 00.
    e->event.setDataWord(message);
    insertEvent(e);
    return e;
}

BufferedEvent* EventBuffer::insertMidiEvent(uint32_t position, const unsigned char* bytes)
{
    BufferedEvent* e = newElement(eEventMidi, position);
    if (e == nullptr)
        return nullptr;
    // Four bytes are read whatever the message length, so the caller must supply that many.
    std::memcpy(e->event.data, bytes, 4);
    insertEvent(e);
    return e;
}

BufferedEvent* EventBuffer::insertMidiEvent(uint32_t position, unsigned char status, unsigned char data1,
                                            unsigned char data2)
{
    BufferedEvent* e = newElement(eEventMidi, position);
    if (e == nullptr)
        return nullptr;
    e->event.data[0] = status;
    e->event.data[1] = data1;
    e->event.data[2] = data2;
    insertEvent(e);
    return e;
}

BufferedEvent* EventBuffer::insertAutomationEvent(uint32_t position, uint32_t index, float value)
{
    BufferedEvent* e = newElement(eEventAutomation, position);
    if (e == nullptr)
        return nullptr;
    e->event.index = index;
    e->event.setDataFloat(value);
    insertEvent(e);
    return e;
}

BufferedEvent* EventBuffer::insertTempoEvent(uint32_t position, double tempo, unsigned numerator,
                                             unsigned denominator)
{
    BufferedEvent* e = newElement(eEventTempo, position);
    if (e == nullptr)
        return nullptr;
    // Tempo takes the extra word because the data bytes hold the time signature: 7/8 gives data[1]
    // = 7 and data[2] = 8.
    e->event.setExtraFloat(float(tempo));
    e->event.data[1] = uint8_t(numerator & 0xFF);
    e->event.data[2] = uint8_t(denominator & 0xFF);
    insertEvent(e);
    return e;
}

namespace {

// Song position pointer and timing clock carry the position in sixteenth
// notes (14 bits over two data bytes) and the ticks left below a sixteenth.
void encodeSixteenths(Event& event, const BeatTickTime& time)
{
    // Beat 40 with no ticks is 160 sixteenths: low seven bits 32, high seven bits 1. A count of
    // 16384 wraps to 0.
    uint32_t sixteenths = uint32_t(time.beats) * 4u + time.ticks / BeatTickTime::kTicksPerSixteenth;
    event.data[1] = uint8_t(sixteenths & 0x7F);
    event.data[2] = uint8_t((sixteenths >> 7) & 0x7F);
    event.extra = time.ticks % BeatTickTime::kTicksPerSixteenth;
}

} // namespace

BufferedEvent* EventBuffer::insertPositionEvent(uint32_t position, unsigned char status, const BeatTickTime& time)
{
    BufferedEvent* e = newElement(eEventMidi, position);
    if (e == nullptr)
        return nullptr;
    e->event.data[0] = status;
    encodeSixteenths(e->event, time);
    insertEvent(e);
    return e;
}

BufferedEvent* EventBuffer::insertClockEvent(uint32_t position, const BeatTickTime& time)
{
    return insertPositionEvent(position, 0xF8, time); // timing clock
}

BufferedEvent* EventBuffer::insertSongPosEvent(uint32_t position, const BeatTickTime& time)
{
    return insertPositionEvent(position, 0xF2, time); // song position pointer
}

void EventBuffer::insertEventsFrom(EventStack& stack, const InterfaceBase* interface)
{
    BufferedEvent* newest = stack.takeAll();
    if (newest == nullptr)
        return;
    // Reverse the chain so that it can be walked oldest first.
    BufferedEvent* oldest = nullptr;
    for (BufferedEvent* e = newest; e != nullptr;) {
        BufferedEvent* older = e->stackNext;
        e->stackNext = nullptr;
        // The next link holds the reversed chain until insertEvent sets it for good.
        e->next = oldest;
        oldest = e;
        e = older;
    }
    const bool scale = interface != nullptr && interface->isEventPositionScaling();
    const double ratio = scale ? interface->getEventPositionRatio() : 1.0;
    for (BufferedEvent* e = oldest; e != nullptr;) {
        BufferedEvent* newer = e->next;
        if (scale) {
            double p = double(e->event.position) * ratio;
            // Written as a negation so that NaN also becomes 0; the two limits keep the conversion
            // to uint32_t defined. With ratio 2.0, position 100 becomes 200.
            if (!(p > 0.0))
                p = 0.0;
            else if (p > 4294967295.0)
                p = 4294967295.0;
            e->event.position = uint32_t(p); // truncated toward zero
        }
        e->prev = nullptr;
        e->next = nullptr;
        insertEvent(e);
        e = newer;
    }
}

// The cursor is the last delivered event, or null to start at the head. The position must match
// exactly, so the caller has to ask at each reported position; an event that was passed over holds
// up those behind it.
bool EventBuffer::getNextEvent(BufferedEvent*& cursor, int32_t position, Event* out, int32_t* nextPosition) const
{
    if (nextPosition != nullptr)
        *nextPosition = -1;
    if (m_pFirst == nullptr)
        return false;
    BufferedEvent* e = cursor == nullptr ? m_pFirst : cursor->next;
    if (e == nullptr) {
        cursor = nullptr;
        return false;
    }
    if (nextPosition != nullptr)
        *nextPosition = int32_t(e->event.position);
    if (e->event.position == uint32_t(position)) {
        *out = e->event;
        cursor = e;
        return true;
    }
    // Stay on the last delivered event (null at the head), so this one is offered again.
    cursor = e->prev;
    return false;
}

void EventBuffer::unlink(BufferedEvent* e)
{
    if (e->prev != nullptr)
        e->prev->next = e->next;
    else
        m_pFirst = e->next;
    if (e->next != nullptr)
        e->next->prev = e->prev;
    else
        m_pLast = e->prev;
    e->prev = e->next = nullptr;
}

// With 64 frames, an event at 10 goes back to the pool and one at 100 moves to 36. Subtracting the
// same amount from each remaining event keeps the list sorted.
void EventBuffer::removeAndRecalc(uint32_t frames)
{
    for (BufferedEvent* e = m_pFirst; e != nullptr;) {
        BufferedEvent* next = e->next;
        if (e->event.position < frames) {
            unlink(e);
            returnElement(m_pool, e);
        } else {
            e->event.position -= frames;
        }
        e = next;
    }
}

void EventBuffer::removeAll()
{
    for (BufferedEvent* e = m_pFirst; e != nullptr;) {
        // Read the link first: once returned, the element may already be in use by another thread.
        BufferedEvent* next = e->next;
        returnElement(m_pool, e);
        e = next;
    }
    m_pFirst = m_pLast = nullptr;
}

} // namespace QZ::AB
