/*
 * Checks a counting semaphore on one thread, then against a real deadline, then with several
 * sleepers and signallers at once. Each signal is worth exactly one successful wait, whether it
 * comes before the wait or during it. The tests call create() before they rely on the count, and
 * destroy() only after all waiting threads have been joined.
 */
#include "platform/sync/EventSemaphoreImplPosix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace EventSemaphoreImplPosix_threads_test {

using QZ::GP::EventSemaphoreImplPosix;

TEST(EventSemaphoreImplPosix, CountsAndZeroTimeOut)
{
    EventSemaphoreImplPosix s;
    EXPECT_FALSE(s.isCreated());
    EXPECT_EQ(s.timedWait(0, 0), EventSemaphoreImplPosix::eWaitFailed);
    s.signal(); // not created: ignored
    ASSERT_TRUE(s.create());
    EXPECT_EQ(s.getCount(), 0u);
    EXPECT_EQ(s.timedWait(0, 0), EventSemaphoreImplPosix::eWaitTimedOut);
    s.signal();
    s.signal();
    EXPECT_EQ(s.timedWait(0, 0), EventSemaphoreImplPosix::eWaitOk);
    // The second signal is still stored, so this wait takes it at once; the third wait finds a
    // count of 0.
    EXPECT_EQ(s.timedWait(0, 5000000), EventSemaphoreImplPosix::eWaitOk);
    EXPECT_EQ(s.timedWait(0, 0), EventSemaphoreImplPosix::eWaitTimedOut);
    EXPECT_EQ(s.timedWait(0, -1), EventSemaphoreImplPosix::eWaitFailed);
    s.destroy();
    EXPECT_FALSE(s.isCreated());
}

TEST(EventSemaphoreImplPosix, TimesOutAfterTheDeadline)
{
    EventSemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(s.timedWait(0, 25000000), EventSemaphoreImplPosix::eWaitTimedOut);
    // Only a lower bound, since a loaded machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(25));
    EXPECT_EQ(s.getSleepers(), 0u);
    s.destroy();
}

TEST(EventSemaphoreImplPosix, EverySignalReachesASleeper)
{
    EventSemaphoreImplPosix s;
    ASSERT_TRUE(s.create());
    constexpr int kThreads = 4, kEach = 500;
    std::atomic<int> taken{0};
    std::vector<std::thread> sleepers;
    for (int t = 0; t < kThreads; ++t)
        sleepers.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                s.wait();
                taken.fetch_add(1);
            }
        });
    std::vector<std::thread> signallers;
    for (int t = 0; t < 2; ++t)
        signallers.emplace_back([&] {
            // Each signaller sends 4 * 500 / 2 = 1000, so the two together match the 2000 waits;
            // one lost signal would leave a sleeper blocked and its join hanging.
            for (int i = 0; i < kThreads * kEach / 2; ++i)
                s.signal();
        });
    for (auto& th : signallers)
        th.join();
    for (auto& th : sleepers)
        th.join();
    EXPECT_EQ(taken.load(), kThreads * kEach);
    EXPECT_EQ(s.getCount(), 0u);
    s.destroy();
}

}  // namespace EventSemaphoreImplPosix_threads_test
