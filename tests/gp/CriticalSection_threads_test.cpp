#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/CriticalSectionDA_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace CriticalSection_threads_test {

using QZ::GP::CriticalSection;

namespace {

struct LockFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(CriticalSection::staticInit());
        ASSERT_TRUE(lock.init());
    }
    void TearDown() override { lock.deInit(); }

    // Waits until n threads sit blocked on the lock's semaphore.
    void waitUntilBlocked(uint32_t n)
    {
        while (lock.getImpl()->getBlockedThreads() < n)
            std::this_thread::yield();
    }

    CriticalSection lock;
};

} // namespace

TEST_F(LockFixture, RecursiveEntryFreesOnlyAtTheLastLeave)
{
    lock.enter();
    lock.enter();
    lock.enter();
    EXPECT_EQ(lock.getImpl()->getWaiters(), 1); // recursion touches no shared count
    EXPECT_EQ(lock.getImpl()->getRecursion(), 3u);

    std::atomic<bool> entered{false};
    std::thread other([&] {
        lock.enter();
        entered = true;
        lock.leave();
    });
    waitUntilBlocked(1);
    lock.leave();
    lock.leave();
    EXPECT_FALSE(entered.load());
    EXPECT_EQ(lock.getImpl()->getBlockedThreads(), 1u);
    lock.leave(); // the third leave hands the lock over
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock.getImpl()->getWaiters(), 0);
}

TEST_F(LockFixture, TryEnterByOwnerNestsAndByOthersFailsWithoutQueueing)
{
    ASSERT_TRUE(lock.tryEnter());
    ASSERT_TRUE(lock.tryEnter()); // the owner again
    EXPECT_EQ(lock.getImpl()->getRecursion(), 2u);

    bool otherGot = true;
    std::thread other([&] { otherGot = lock.tryEnter(); });
    other.join();
    EXPECT_FALSE(otherGot);
    EXPECT_EQ(lock.getImpl()->getWaiters(), 1); // the failed try is not counted

    lock.leave();
    lock.leave();
    EXPECT_EQ(lock.getImpl()->getWaiters(), 0);
    // No hand-over was signalled on the failed try's account.
    std::thread again([&] {
        EXPECT_TRUE(lock.tryEnter());
        lock.leave();
    });
    again.join();
}

TEST_F(LockFixture, BlockedThreadsAreReleasedInBlockingOrderOneAtATime)
{
    lock.enter();
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> release{false};
    auto contender = [&](int id) {
        lock.enter();
        order.push_back(id); // guarded by the lock
        inside.fetch_add(1);
        while (!release.load())
            std::this_thread::yield();
        lock.leave();
    };
    std::thread first(contender, 1);
    waitUntilBlocked(1);
    std::thread second(contender, 2);
    waitUntilBlocked(2);

    lock.leave();
    while (inside.load() < 1)
        std::this_thread::yield();
    // Exactly one of them got through; the other stays blocked.
    EXPECT_EQ(lock.getImpl()->getBlockedThreads(), 1u);
    release = true;
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(LockFixture, KeepsACounterConsistentUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    long counter = 0; // plain: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                QZ::GP::CriticalSectionLocker locker(lock);
                lock.enter(); // nested entry inside
                ++counter;
                lock.leave();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    EXPECT_EQ(lock.getImpl()->getWaiters(), 0);
}

// A thread's counter sees the enters of that thread alone: every successful
// enter, re-entry and tryEnter, not a failed try, and a wait only where
// another owner held the lock; enters of other threads meanwhile do not
// count, and a counter made inside another counts for both.
TEST_F(LockFixture, AThreadCounterCountsItsOwnThreadsEntersAndWaits)
{
    // Another thread holds the lock until told, or blocks on it once this one
    // owns it.
    struct Holder {
        std::atomic<bool> release{false};
        std::thread thread;
    };
    auto holdElsewhere = [&](Holder& h) {
        std::atomic<bool> held{false};
        h.thread = std::thread([&] {
            lock.enter();
            held = true;
            while (!h.release.load())
                std::this_thread::yield();
            lock.leave();
        });
        while (!held.load())
            std::this_thread::yield();
    };
    struct Case {
        const char* what;
        std::function<void(Holder&)> steps;
        uint64_t entered;
        uint64_t waited;
    };
    const std::vector<Case> cases = {
        {"enter",
         [&](Holder&) {
             lock.enter();
             lock.leave();
         },
         1, 0},
        {"re-entry",
         [&](Holder&) {
             lock.enter();
             lock.enter();
             lock.leave();
             lock.leave();
         },
         2, 0},
        {"tryEnter on a free lock",
         [&](Holder&) {
             ASSERT_TRUE(lock.tryEnter());
             lock.leave();
         },
         1, 0},
        {"tryEnter by the owner",
         [&](Holder&) {
             lock.enter();
             ASSERT_TRUE(lock.tryEnter());
             lock.leave();
             lock.leave();
         },
         2, 0},
        {"tryEnter on a held lock",
         [&](Holder& h) {
             holdElsewhere(h);
             EXPECT_FALSE(lock.tryEnter());
             h.release = true;
         },
         0, 0},
        {"enter that waits for another owner",
         [&](Holder& h) {
             holdElsewhere(h);
             std::thread releaser([&] {
                 waitUntilBlocked(1);
                 h.release = true;
             });
             lock.enter();
             lock.leave();
             releaser.join();
         },
         1, 1},
        {"another thread's enters",
         [&](Holder&) {
             std::thread other([&] {
                 lock.enter();
                 ASSERT_TRUE(lock.tryEnter());
                 lock.leave();
                 lock.leave();
             });
             other.join();
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CriticalSection::ThreadCounter outer;
        lock.enter(); // the outer counter's own
        lock.leave();
        Holder holder;
        {
            const CriticalSection::ThreadCounter counter;
            c.steps(holder);
            EXPECT_EQ(counter.entered(), c.entered);
            EXPECT_EQ(counter.waited(), c.waited);
        }
        if (holder.thread.joinable())
            holder.thread.join();
        EXPECT_EQ(outer.entered(), c.entered + 1);
        EXPECT_EQ(outer.waited(), c.waited);
    }
}

}  // namespace CriticalSection_threads_test
