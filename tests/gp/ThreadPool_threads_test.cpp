#include "gp/src/Common/ThreadPool_GP.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ThreadPool_threads_test {

using QZ::GP::ThreadPool;
using QZ::GP::WorkQueue;

namespace {

// Far beyond any loaded machine's delay.
constexpr auto kPatience = std::chrono::seconds(60);

// A pass that holds its worker until released, as a pass blocked on a
// lock or a slow file would.
class HeldPass {
public:
    void operator()()
    {
        m_entered.fetch_add(1);
        while (!m_released.load())
            std::this_thread::yield();
        m_ended.fetch_add(1);
    }
    bool entered() const { return m_entered.load() > 0; }
    int ended() const { return m_ended.load(); }
    void release() { m_released.store(true); }

private:
    std::atomic<int> m_entered{0};
    std::atomic<int> m_ended{0};
    std::atomic<bool> m_released{false};
};

} // namespace

// Wakes from several threads: the passes never overlap, wakes merge, and a
// pass that begins after a wake sees what was written before it.
TEST(WorkQueue, PassesRunOneAtATimeAndSeeEveryWakeBeforeThem)
{
    std::atomic<int> inPass{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> written{0};
    std::atomic<int> seen{-1};
    WorkQueue queue("a test's work", [&] {
        if (inPass.fetch_add(1) != 0)
            overlaps.fetch_add(1);
        seen.store(written.load());
        inPass.fetch_sub(1);
    });
    constexpr int kWakes = 2000;
    std::vector<std::thread> wakers;
    for (int t = 0; t < 3; ++t) {
        wakers.emplace_back([&] {
            for (int i = 0; i < kWakes; ++i) {
                written.fetch_add(1);
                queue.wake();
            }
        });
    }
    for (std::thread& waker : wakers)
        waker.join();
    queue.waitIdle();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(seen.load(), 3 * kWakes);
    EXPECT_GE(queue.getPasses(), 1u);
    EXPECT_LE(queue.getPasses(), uint64_t{3 * kWakes});
}

// Work is pending from a wake until a pass that began after it has ended:
// while the woken pass waits to begin and while it runs, after it when a
// wake came during it, and never once the queue is stopped (the pass asked
// for then never runs).
TEST(WorkQueue, WorkIsPendingFromAWakeUntilAPassBegunAfterItHasEnded)
{
    std::atomic<int> begun{0};
    std::atomic<int> ended{0};
    std::atomic<int> permits{0};
    WorkQueue queue("a gated pass", [&] {
        begun.fetch_add(1);
        while (permits.load() == 0)
            std::this_thread::yield();
        permits.fetch_sub(1);
        ended.fetch_add(1);
    });
    EXPECT_FALSE(queue.hasWorkPending()) << "never woken";
    queue.wake();
    EXPECT_TRUE(queue.hasWorkPending()) << "woken";
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return begun.load() == 1; }));
    EXPECT_TRUE(queue.hasWorkPending()) << "its pass running";
    queue.wake();
    permits.store(1);
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return ended.load() == 1; }));
    EXPECT_TRUE(queue.hasWorkPending()) << "woken during the pass: one more asked for";
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return begun.load() == 2; }));
    permits.store(1);
    EXPECT_TRUE(test_support::waitUntil(kPatience, [&] { return !queue.hasWorkPending(); }));
    EXPECT_EQ(ended.load(), 2);

    queue.wake();
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return begun.load() == 3; }));
    queue.wake();
    std::thread stopper([&] { queue.stop(); });
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return queue.isStopped(); }));
    EXPECT_FALSE(queue.hasWorkPending()) << "stopped: the pass asked for is dropped";
    permits.store(1);
    stopper.join();
    EXPECT_EQ(begun.load(), 3);
}

// Eight queues whose passes are held (eight instances' workers busy at once)
// and a ninth that is woken meanwhile: its pass runs at once on a worker of
// its own, and every held queue has its own worker too.
TEST(WorkQueue, AHeldPassDelaysNoOtherQueue)
{
    constexpr int kHeld = 8;
    std::vector<std::unique_ptr<HeldPass>> held;
    std::vector<std::unique_ptr<WorkQueue>> queues;
    for (int i = 0; i < kHeld; ++i) {
        held.push_back(std::make_unique<HeldPass>());
        HeldPass* pass = held.back().get();
        queues.push_back(std::make_unique<WorkQueue>("a held pass", [pass] { (*pass)(); }));
        queues.back()->wake();
    }
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] {
        for (const auto& pass : held)
            if (!pass->entered())
                return false;
        return true;
    }));
    std::atomic<int> ran{0};
    WorkQueue free("a free pass", [&] { ran.fetch_add(1); });
    free.wake();
    EXPECT_TRUE(test_support::waitUntil(kPatience, [&] { return ran.load() == 1; }));
    EXPECT_GE(ThreadPool::getWorkerCount(), kHeld + 1);
    for (const auto& pass : held)
        pass->release();
    for (const auto& queue : queues)
        queue->waitIdle();
    for (const auto& pass : held)
        EXPECT_EQ(pass->ended(), 1);
}

// A queue with a period runs again and again; after its stop no pass runs,
// a wake is dropped and a wait returns at once.
TEST(WorkQueue, PeriodicPassesUntilStopped)
{
    std::atomic<int> passes{0};
    WorkQueue periodic("a periodic pass", [&] { passes.fetch_add(1); });
    periodic.setPeriod(1);
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return passes.load() >= 5; }));
    periodic.stop();
    const int stopped = passes.load();
    periodic.wake();
    periodic.waitIdle();
    // Another queue's pass comes through the same clock and workers.
    std::atomic<int> other{0};
    WorkQueue later("a later pass", [&] { other.fetch_add(1); });
    later.wake();
    later.waitIdle();
    EXPECT_EQ(other.load(), 1);
    EXPECT_EQ(passes.load(), stopped);
    EXPECT_TRUE(periodic.isStopped());
}

// A pass due once after a delay runs once.
TEST(WorkQueue, WakeAfterRunsOnePass)
{
    std::atomic<int> passes{0};
    WorkQueue queue("a delayed pass", [&] { passes.fetch_add(1); });
    queue.wakeAfter(5);
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return passes.load() == 1; }));
    queue.wake();
    queue.waitIdle();
    EXPECT_EQ(passes.load(), 2);
}

// stop() waits for the pass that runs and drops the one asked for after it.
TEST(WorkQueue, StopWaitsForTheRunningPass)
{
    HeldPass pass;
    WorkQueue queue("a held pass", [&] { pass(); });
    queue.wake();
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return pass.entered(); }));
    queue.wake(); // asked for while the first runs
    std::atomic<int> endedAtStop{-1};
    std::thread stopper([&] {
        queue.stop();
        endedAtStop.store(pass.ended());
    });
    // Released once the stop has begun (the queue says it is stopped before
    // stop() waits), so the pass asked for meanwhile cannot begin first.
    ASSERT_TRUE(test_support::waitUntil(kPatience, [&] { return queue.isStopped(); }));
    pass.release();
    stopper.join();
    EXPECT_EQ(endedAtStop.load(), 1);
    EXPECT_EQ(queue.getPasses(), 1u);
}

// A pass that throws is that pass's end: it is counted and the next one runs.
TEST(WorkQueue, APassThatThrowsIsCountedAndTheNextRuns)
{
    std::atomic<int> passes{0};
    WorkQueue queue("a failing pass", [&] {
        if (passes.fetch_add(1) == 0)
            throw std::runtime_error("first pass fails");
    });
    queue.wake();
    queue.waitIdle();
    queue.wake();
    queue.waitIdle();
    EXPECT_EQ(passes.load(), 2);
    EXPECT_EQ(queue.getGuard().getFailures(), 1u);
}

// Idle workers end after their idle time; the clock ends with the last
// queue, so a process without queues runs none of the pool's threads.
TEST(ThreadPool, IdleWorkersEndAndTheLastQueueEndsTheClock)
{
    ThreadPool::setIdleTime(std::chrono::milliseconds(20));
    {
        WorkQueue queue("a short pass", [] {});
        queue.wake();
        queue.waitIdle();
        EXPECT_TRUE(test_support::waitUntil(kPatience, [] { return ThreadPool::getWorkerCount() == 0; }));
        EXPECT_EQ(ThreadPool::getThreadCount(), 1); // the clock
        // Work after the workers ended starts a worker again.
        queue.wake();
        queue.waitIdle();
        EXPECT_EQ(queue.getPasses(), 2u);
    }
    EXPECT_EQ(ThreadPool::getThreadCount(), 0);
    ThreadPool::setIdleTime(std::chrono::seconds(5));
}

} // namespace ThreadPool_threads_test
