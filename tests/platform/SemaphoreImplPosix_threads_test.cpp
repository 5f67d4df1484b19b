#include "platform/sync/SemaphoreImplPosix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using QZ::GP::SemaphoreImplPosix;

namespace {

void waitUntilBlocked(const SemaphoreImplPosix& s, uint32_t n)
{
    while (s.getBlockedCount() < n)
        std::this_thread::yield();
}

} // namespace

TEST(SemaphoreImplPosix, ZeroTimeoutConsumesStoredCountOnly)
{
    SemaphoreImplPosix s;
    EXPECT_FALSE(s.isCreated());
    EXPECT_EQ(s.timedWait(0, 0), SemaphoreImplPosix::eWaitFailed);
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.timedWait(0, 0), SemaphoreImplPosix::eWaitTimedOut);
    s.signal();
    s.signal();
    EXPECT_EQ(s.getCount(), 2u);
    EXPECT_EQ(s.timedWait(0, 0), SemaphoreImplPosix::eWaitOk);
    EXPECT_EQ(s.timedWait(0, 0), SemaphoreImplPosix::eWaitOk);
    EXPECT_EQ(s.timedWait(0, 0), SemaphoreImplPosix::eWaitTimedOut);
    EXPECT_EQ(s.timedWait(0, 1000000000), SemaphoreImplPosix::eWaitFailed);
    EXPECT_EQ(s.timedWait(-1, 0), SemaphoreImplPosix::eWaitFailed);
    s.destroy();
    EXPECT_FALSE(s.isCreated());
}

TEST(SemaphoreImplPosix, TimedWaitTimesOutAndLeavesTheQueue)
{
    SemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.timedWait(0, 20000000), SemaphoreImplPosix::eWaitTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
    EXPECT_EQ(s.getBlockedCount(), 0u);
    // The count given later is stored, not lost on the departed waiter.
    s.signal();
    EXPECT_EQ(s.getCount(), 1u);
    s.destroy();
}

TEST(SemaphoreImplPosix, HandsCountsToBlockedThreadsInBlockingOrder)
{
    SemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    std::vector<int> order;
    std::atomic<int> slot{0};
    std::vector<int> woke(4, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            s.wait();
            woke[size_t(slot.fetch_add(1))] = i;
        });
        waitUntilBlocked(s, uint32_t(i + 1));
    }
    for (int i = 0; i < 4; ++i) {
        s.signal();
        while (slot.load() < i + 1)
            std::this_thread::yield();
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(woke, (std::vector<int>{0, 1, 2, 3}));
    s.destroy();
}

TEST(SemaphoreImplPosix, TimedOutWaiterLeavesTheQueueToTheNextOne)
{
    SemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    std::atomic<bool> earlyDone{false};
    std::atomic<bool> second{false};
    std::thread early([&] {
        EXPECT_EQ(s.timedWait(0, 200000000), SemaphoreImplPosix::eWaitTimedOut);
        earlyDone = true;
    });
    waitUntilBlocked(s, 1);
    std::thread late([&] {
        s.wait();
        second = true;
    });
    // Both queued, the early one first (unless the machine is too slow to
    // queue the second one within the early one's time-out).
    while (s.getBlockedCount() < 2 && !earlyDone.load())
        std::this_thread::yield();
    early.join();
    EXPECT_EQ(s.getBlockedCount(), 1u); // only the late one is left
    s.signal();
    late.join();
    EXPECT_TRUE(second.load());
    EXPECT_EQ(s.getCount(), 0u);
    s.destroy();
}
