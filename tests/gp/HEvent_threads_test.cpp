/*
 * Checks an event whose signal wakes one wait and, when nobody waits, is stored for the next one.
 * The tests cover the stored wake-up, the time-outs and wake-ups across threads. Tests with a
 * waiter that must already be asleep first watch that thread until it blocks, and only then
 * signal.
 */
#include "gp/src/Common/HEvent_GP.h"
#include "support/BlockedThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace HEvent_threads_test {

using QZ::GP::HEvent;

namespace {

// Gives each test a newly created event, so no stored wake-up carries over.
struct EventFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(event.create(false)); }
    void TearDown() override { event.destroy(); }
    HEvent event;
};

} // namespace

TEST_F(EventFixture, SignalsWithoutWaiterMergeIntoOneWakeUp)
{
    for (int i = 0; i < 5; ++i)
        event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
    event.reset(); // no effect
    event.signal();
    event.reset();
    // The signal sent before reset is still there.
    EXPECT_TRUE(event.wait(0));
}

TEST_F(EventFixture, TimedWaitReturnsFalseAfterTheTimeOut)
{
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.wait(30));
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The lower bound is the real check; the upper one is wide to allow for a busy machine.
    EXPECT_GE(waited, std::chrono::milliseconds(30));
    EXPECT_LT(waited, std::chrono::milliseconds(900));
    // Unlike -1, which waits without limit, other negative values fail at once.
    EXPECT_FALSE(event.wait(-7)); // no meaningful time-out
}

TEST_F(EventFixture, SignalWakesAWaiterBeforeItsTimeOut)
{
    std::atomic<bool> woke{false}, returned{false};
    test_support::WatchedThread waiting;
    std::thread waiter([&] {
        // Must come before the wait, so that the test thread knows which thread to watch.
        waiting.publish();
        woke = event.wait(30000);
        returned = true;
    });
    // If the signal came earlier, it would merely be stored and the test would pass without waking
    // anyone.
    EXPECT_TRUE(waiting.waitUntilBlocked(std::chrono::seconds(5)));
    // The test allows 5 seconds for the return, far below the 30 seconds of the wait itself.
    event.signal();
    // Back long before its time-out: the signal woke it.
    EXPECT_TRUE(test_support::waitUntil(std::chrono::seconds(5), [&] { return returned.load(); }));
    waiter.join();
    EXPECT_TRUE(woke.load());
    EXPECT_FALSE(event.wait(0)); // the wake-up went to the waiter
}

TEST_F(EventFixture, UnlimitedWaitReturnsTrueOnSignal)
{
    std::atomic<bool> result{false};
    test_support::WatchedThread waiting;
    std::thread waiter([&] {
        waiting.publish();
        result = event.wait(-1);
    });
    EXPECT_TRUE(waiting.waitUntilBlocked());
    event.signal();
    waiter.join();
    EXPECT_TRUE(result.load());
}

TEST_F(EventFixture, ConcurrentSignalsLeaveAtMostOneStoredWakeUp)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> go{false};
        std::thread waiter([&] { event.wait(); });
        auto signaller = [&] {
            while (!go.load())
                std::this_thread::yield();
            event.signal();
        };
        std::thread a(signaller), b(signaller);
        // Releases both signallers together, to make their signals overlap as closely as possible.
        go = true;
        a.join();
        b.join();
        waiter.join();
        // The waiter woke once; at most one further wake-up is stored.
        event.wait(0);
        // The wait just before drains a possible leftover, so the next round also starts with
        // nothing stored.
        EXPECT_FALSE(event.wait(0));
    }
}

TEST(HEvent, CreateAndDestroyTrackTheSemaphore)
{
    HEvent event;
    EXPECT_FALSE(event.isCreated());
    ASSERT_TRUE(event.create(true));
    EXPECT_TRUE(event.isCreated());
    event.destroy();
    EXPECT_FALSE(event.isCreated());
    EXPECT_FALSE(event.wait(0)); // a wait on no semaphore fails
}

}  // namespace HEvent_threads_test
