// The bounded multi-producer ring: order, a full ring, the counter wrap.
#include "src/Tools/ThreadsafeRingbuffer_TOOLS.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ThreadsafeRingbuffer_test {

using QZ::VANE::TOOLS::ThreadsafeRingbuffer;

namespace {

// An empty ring refuses a pop, both before the first push and after the last entry is taken.
TEST(ThreadsafeRingbuffer, TakesEntriesInTheOrderOfTheirRequests)
{
    ThreadsafeRingbuffer<int, 8> ring;
    int value = 0;
    EXPECT_FALSE(ring.tryPop(value));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(ring.tryPush(i));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ring.tryPop(value));
        EXPECT_EQ(value, i);
    }
    EXPECT_FALSE(ring.tryPop(value)); // a second drain finds nothing
}

TEST(ThreadsafeRingbuffer, AFullRingRefusesAndKeepsEveryWaitingEntry)
{
    ThreadsafeRingbuffer<int, 4> ring;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ring.tryPush(i));
    // The refused 99 must not overwrite a waiting entry; the pops below see 0 to 4 without it.
    EXPECT_FALSE(ring.tryPush(99));
    int value = -1;
    ASSERT_TRUE(ring.tryPop(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ring.tryPush(4)); // the freed slot is used again
    // Entries 1 to 3 were waiting before 4 took the freed slot, so 4 comes last.
    for (int expected = 1; expected <= 4; ++expected) {
        ASSERT_TRUE(ring.tryPop(value));
        EXPECT_EQ(value, expected);
    }
}

TEST(ThreadsafeRingbuffer, CountersPassing2To32KeepTheSequence)
{
    // The counters start six short of 2 to the 32, so they wrap at the seventh entry of the first
    // round.
    ThreadsafeRingbuffer<uint32_t, 16> ring(UINT32_MAX - 5);
    uint32_t taken = 0;
    for (uint32_t round = 0; round < 4; ++round) {
        // Twelve entries fit in 16 slots, so no push is refused, and each round starts at a
        // different slot.
        for (uint32_t i = 0; i < 12; ++i)
            ASSERT_TRUE(ring.tryPush(round * 100 + i));
        uint32_t value = 0;
        for (uint32_t i = 0; i < 12; ++i) {
            ASSERT_TRUE(ring.tryPop(value));
            ASSERT_EQ(value, round * 100 + i);
            ++taken;
        }
        EXPECT_FALSE(ring.tryPop(value));
    }
    // After 48 entries the unsigned sum wraps to 42.
    EXPECT_EQ(ring.getReadPosition(), UINT32_MAX - 5 + taken); // wrapped
}

} // namespace

}  // namespace ThreadsafeRingbuffer_test
