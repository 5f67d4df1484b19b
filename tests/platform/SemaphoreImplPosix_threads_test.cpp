/*
 * Tests the semaphore first on one thread, then with a fixed order of waiters, then under load.
 * Signals without a waiter are stored as a count, while signals with waiters release them one by
 * one, in the order they blocked. The tests follow progress through the blocked count and atomics,
 * and join their threads before destroying the semaphore.
 */
#include "platform/sync/SemaphoreImplPosix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace SemaphoreImplPosix_threads_test {

using QZ::GP::SemaphoreImplPosix;

namespace {

// Spins without a time limit, so a thread that fails to block shows as a hang, not as a failed
// check.
void waitUntilBlocked(const SemaphoreImplPosix& s, uint32_t n)
{
    while (s.getBlockedCount() < n)
        std::this_thread::yield();
}

} // namespace

TEST(SemaphoreImplPosix, StoresCountsThatNobodyWaitsFor)
{
    SemaphoreImplPosix s;
    EXPECT_FALSE(s.isCreated());
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.getCount(), 0u);
    s.signal();
    s.signal();
    EXPECT_EQ(s.getCount(), 2u);
    s.wait(); // pass straight through
    s.wait();
    EXPECT_EQ(s.getCount(), 0u);
    EXPECT_EQ(s.getBlockedCount(), 0u);
    s.destroy();
    EXPECT_FALSE(s.isCreated());
}

TEST(SemaphoreImplPosix, HandsCountsToBlockedThreadsInBlockingOrder)
{
    SemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    std::atomic<int> slot{0};
    std::vector<int> woke(4, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            s.wait();
            woke[size_t(slot.fetch_add(1))] = i;
        });
        // The next thread starts after this one has blocked, which fixes the blocking order as 0,
        // 1, 2, 3.
        waitUntilBlocked(s, uint32_t(i + 1));
    }
    for (int i = 0; i < 4; ++i) {
        s.signal();
        while (slot.load() < i + 1)
            std::this_thread::yield();
        EXPECT_EQ(s.getBlockedCount(), uint32_t(3 - i)); // one count, one thread
    }
    for (auto& t : threads)
        t.join();
    // Read after the joins: a thread raises slot before it writes its element, so slot alone does
    // not show that the write is done.
    EXPECT_EQ(woke, (std::vector<int>{0, 1, 2, 3}));
    s.destroy();
}

TEST(SemaphoreImplPosix, NoCountIsLostBetweenManyWaitersAndSignallers)
{
    // More waiters than wake channels' spacing would separate: tickets 32
    // apart share a channel.
    SemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    constexpr int kWaiters = 40, kRounds = 50;
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kWaiters; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                s.wait();
                passed.fetch_add(1);
            }
        });
    std::thread signaller([&] {
        for (int i = 0; i < kWaiters * kRounds; ++i)
            s.signal();
    });
    signaller.join();
    for (auto& t : threads)
        t.join();
    // 40 waiters times 50 rounds match 2000 signals. A lost count would leave a waiter blocked and
    // hang the join above.
    EXPECT_EQ(passed.load(), kWaiters * kRounds);
    EXPECT_EQ(s.getCount(), 0u);
    s.destroy();
}

}  // namespace SemaphoreImplPosix_threads_test
