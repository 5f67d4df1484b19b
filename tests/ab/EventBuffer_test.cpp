/*
 * Checks the event record, the sorted event list and the pool its elements come from. An insert
 * takes an element from the pool, fills in the event and links it by position; other threads'
 * events wait on a stack until insertEventsFrom merges them. Readers walk the list with a cursor,
 * and removeAll gives the elements back to the pool. The pool is therefore initialised before the
 * first insert and released only after the buffer has been emptied.
 */
#include "ab/src/EventBuffer_AB.h"

#include <gtest/gtest.h>

#include <vector>

namespace EventBuffer_test {

using namespace QZ::AB;

namespace {

// Gives each test a pool of 64 elements and a buffer drawing on it.
class EventBufferTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool.init(sizeof(BufferedEvent), kPoolSize, kPoolSize, 0)); }
    void TearDown() override
    {
        // The elements belong to the pool, so they go back before it is released.
        buffer.removeAll();
        pool.deInit();
    }

    // Prepares an element that is in no list yet, as a posting thread would. The tag in data[0]
    // identifies it after the merge.
    BufferedEvent* posted(uint32_t position, uint8_t tag)
    {
        auto* e = EventBuffer::takeElement(pool);
        e->event.type = eEventMidi;
        e->event.position = position;
        e->event.data[0] = tag;
        return e;
    }

    std::vector<uint8_t> tags() const
    {
        std::vector<uint8_t> t;
        for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next)
            t.push_back(e->event.data[0]);
        return t;
    }

    std::vector<uint32_t> positions() const
    {
        std::vector<uint32_t> p;
        for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next)
            p.push_back(e->event.position);
        return p;
    }

    static constexpr uint32_t kPoolSize = 64;
    // Declared before the buffer, which is constructed with a reference to it and is destroyed
    // first.
    EventPool pool;
    EventBuffer buffer{pool};
};

} // namespace

TEST(Event, RecordIsSixWords)
{
    Event e(eEventAutomation);
    EXPECT_EQ(sizeof(Event), 24u);
    EXPECT_EQ(e.size, 24u);
    EXPECT_EQ(e.position, 0u);
    EXPECT_EQ(e.getDataWord(), 0u);
    EXPECT_EQ(e.extra, 0u);
}

// The second data byte numbers the inserts. The fifth, at position 0, goes behind the second and
// not before it, which gives 2, 5, 4, 1, 3.
TEST_F(EventBufferTest, SortedInsertKeepsInsertionOrderAtEqualPositions)
{
    buffer.insertMidiEvent(10, 0x90, 1, 0);
    buffer.insertMidiEvent(0, 0x90, 2, 0);
    buffer.insertMidiEvent(10, 0x90, 3, 0);
    buffer.insertMidiEvent(5, 0x90, 4, 0);
    buffer.insertMidiEvent(0, 0x90, 5, 0);
    std::vector<uint32_t> expect = {0, 0, 5, 10, 10};
    EXPECT_EQ(positions(), expect);
    std::vector<uint8_t> order;
    for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next)
        order.push_back(e->event.data[1]);
    EXPECT_EQ(order, (std::vector<uint8_t>{2, 5, 4, 1, 3}));
}

// A stack hands out the latest push first, so the merge has to reverse it to get A before B. All
// three share position 0, and C stands first because it was already in the list.
TEST_F(EventBufferTest, MergesPostedEventsOldestFirstAfterDirectOnes)
{
    EventStack stack;
    stack.push(posted(0, 'A'));
    stack.push(posted(0, 'B'));
    buffer.insertMidiEvent(0, 'C', 0, 0);
    buffer.insertEventsFrom(stack, nullptr);
    EXPECT_EQ(tags(), (std::vector<uint8_t>{'C', 'A', 'B'}));
    EXPECT_TRUE(stack.isEmpty());
    // A link left over here would tie the element to its old neighbours when it is used again.
    for (const BufferedEvent* e = buffer.getFirst(); e != nullptr; e = e->next)
        EXPECT_EQ(e->stackNext, nullptr);
    buffer.insertEventsFrom(stack, nullptr); // empty stack: nothing happens
    EXPECT_EQ(tags().size(), 3u);
}

TEST_F(EventBufferTest, ReadingProtocol)
{
    // A null cursor starts at the first event.
    BufferedEvent* cursor = nullptr;
    Event out;
    int32_t next = 0;
    EXPECT_FALSE(buffer.getNextEvent(cursor, 0, &out, &next));
    EXPECT_EQ(next, -1);

    buffer.insertMidiEvent(0, 0x90, 60, 100);
    buffer.insertMidiEvent(10, 0x80, 60, 0);
    ASSERT_TRUE(buffer.getNextEvent(cursor, 0, &out, &next));
    EXPECT_EQ(out.data[0], 0x90);
    // False means nothing more is due at this position; next then tells where the following event
    // lies, or -1 if there is none.
    EXPECT_FALSE(buffer.getNextEvent(cursor, 0, &out, &next));
    EXPECT_EQ(next, 10);
    ASSERT_TRUE(buffer.getNextEvent(cursor, 10, &out, &next));
    EXPECT_EQ(out.data[0], 0x80);
    EXPECT_FALSE(buffer.getNextEvent(cursor, 10, &out, &next));
    EXPECT_EQ(next, -1);
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(EventBufferTest, EncodersFillTheRecord)
{
    const unsigned char bytes[4] = {0xB0, 7, 99, 0x55};
    // The event is copied out of the element. The pointer is used unchecked because six inserts
    // cannot exhaust 64 elements.
    Event e = buffer.insertMidiEvent(1, bytes)->event;
    EXPECT_EQ(e.type, eEventMidi);
    EXPECT_EQ(e.data[3], 0x55);
    e = buffer.insertMidiEvent(1, 0x12345678u)->event;
    EXPECT_EQ(e.getDataWord(), 0x12345678u);
    e = buffer.insertAutomationEvent(2, 17, 0.75f)->event;
    EXPECT_EQ(e.type, eEventAutomation);
    EXPECT_EQ(e.index, 17u);
    EXPECT_EQ(e.getDataFloat(), 0.75f);
    e = buffer.insertTempoEvent(3, 132.5, 7, 8)->event;
    EXPECT_EQ(e.type, eEventTempo);
    // The tempo travels as a float in extra; the 7/8 signature sits in data bytes 1 and 2.
    EXPECT_EQ(e.getExtraFloat(), 132.5f);
    EXPECT_EQ(e.data[0], 0);
    EXPECT_EQ(e.data[1], 7);
    EXPECT_EQ(e.data[2], 8);
    EXPECT_EQ(e.data[3], 0);

    // A beat has 240000 ticks and a sixteenth 60000. One beat and 150000 ticks are 390000 ticks: 6
    // sixteenths, with 30000 ticks left for extra.
    e = buffer.insertClockEvent(4, BeatTickTime(1, 150000))->event;
    EXPECT_EQ(e.data[0], 0xF8);
    EXPECT_EQ(e.data[1], 6);
    EXPECT_EQ(e.data[2], 0);
    EXPECT_EQ(e.extra, 30000u);
    e = buffer.insertSongPosEvent(4, BeatTickTime(100, 60000))->event;
    EXPECT_EQ(e.data[0], 0xF2);
    // 401 sixteenths: 401 & 0x7F = 17, 401 >> 7 = 3.
    EXPECT_EQ(e.data[1], 17);
    EXPECT_EQ(e.data[2], 3);
    EXPECT_EQ(e.extra, 0u);
}

TEST_F(EventBufferTest, RemoveAndRecalc)
{
    buffer.insertMidiEvent(10, 1, 0, 0);
    buffer.insertMidiEvent(64, 2, 0, 0);
    buffer.insertMidiEvent(100, 3, 0, 0);
    // Events before 64 go back to the pool and the rest move 64 earlier: 64 -> 0 and 100 -> 36. An
    // event exactly at 64 is kept.
    buffer.removeAndRecalc(64);
    EXPECT_EQ(positions(), (std::vector<uint32_t>{0, 36}));
    EXPECT_EQ(tags(), (std::vector<uint8_t>{2, 3}));
}

TEST_F(EventBufferTest, ADryPoolDropsAndCountsAndReturnedElementsAreReused)
{
    // The rest of a burst larger than the pool is dropped: the pool is never
    // grown by an insert (inserts run on the audio thread).
    const uint32_t packets = pool.getPacketCount();
    uint32_t kept = 0;
    // Positions run down from 100, so the 64 accepted events are 100 to 37 and each one is
    // inserted at the front.
    for (uint32_t i = 0; i < 100; ++i)
        kept += buffer.insertMidiEvent(100 - i, 0x90, 0, 0) != nullptr ? 1 : 0;
    EXPECT_EQ(kept, kPoolSize);
    EXPECT_EQ(buffer.getDroppedCount(), 100 - kPoolSize);
    EXPECT_EQ(positions().size(), size_t(kPoolSize));
    EXPECT_EQ(positions().front(), 37u); // the earliest inserted, in order
    EXPECT_EQ(pool.getPacketCount(), packets);

    // Every element goes back, and the next blocks' events reuse them.
    buffer.removeAll();
    EXPECT_EQ(pool.countFree(), kPoolSize);
    for (uint32_t round = 0; round < 3; ++round) {
        for (uint32_t i = 0; i < kPoolSize; ++i)
            ASSERT_NE(buffer.insertMidiEvent(i, 0x90, 0, 0), nullptr);
        buffer.removeAll();
    }
    EXPECT_EQ(pool.getPacketCount(), packets);
    // Still 36: three rounds of exactly 64 drop nothing, and removeAll does not reset the count.
    EXPECT_EQ(buffer.getDroppedCount(), 100 - kPoolSize);
}

}  // namespace EventBuffer_test
