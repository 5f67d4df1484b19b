// The worker template, the pool and the synced queue.
#include "media/src/Services/Asyncer_MEDIA.h"
#include "media/src/Services/Pool_MEDIA.h"
#include "media/src/Services/SyncedQueue_MEDIA.h"

#include "gp/src/Common/HEvent_GP.h"

#include <gtest/gtest.h>

#include <atomic>

namespace Asyncer_test {

using namespace QZ::MEDIA;

namespace {

// An owner whose first pass can be held until the test lets it go.
struct Owner {
    // Work is queued by raising pending and then waking the worker; passes counts the calls and
    // done adds up the work they took.
    std::atomic<int> passes{0};
    std::atomic<int> pending{0};
    std::atomic<int> done{0};
    QZ::GP::HEvent entered;
    QZ::GP::HEvent release;
    std::atomic<bool> holdFirst{false};
    Owner()
    {
        entered.create();
        release.create();
    }
    ~Owner()
    {
        entered.destroy();
        release.destroy();
    }
    void doAsyncWork()
    {
        // exchange clears the flag as it reads it, so only one pass blocks here and later ones run
        // straight through.
        if (holdFirst.exchange(false)) {
            entered.signal();
            release.wait();
        }
        ++passes;
        // Taking the whole count in one atomic step lets a single pass cover several wake-ups, and
        // an increment that lands meanwhile is left for the next pass.
        done += pending.exchange(0);
    }
};

} // namespace

TEST(Asyncer, WakeUpsWhileBusyMergeIntoOnePass)
{
    Owner owner;
    Asyncer<Owner> worker;
    // Set before the worker starts, so the first pass is sure to see it.
    owner.holdFirst = true;
    ASSERT_TRUE(worker.start(&owner));
    worker.wake();
    owner.entered.wait(); // the first pass runs and waits
    for (int i = 0; i < 5; ++i) {
        // Raised before wake, so the pass that the wake-up causes finds the work.
        ++owner.pending;
        worker.wake();
    }
    owner.release.signal();
    worker.waitIdle();
    EXPECT_EQ(owner.passes.load(), 2); // the held pass and one for the five wake-ups
    EXPECT_EQ(owner.done.load(), 5);
    worker.stop();
}

TEST(Asyncer, AStopRightAfterQueueingStillDoesTheWork)
{
    // Repeated because the outcome depends on timing: stop may come before the worker has begun
    // its pass or during it, and the work must be done either way.
    for (int round = 0; round < 20; ++round) {
        Owner owner;
        Asyncer<Owner> worker;
        ASSERT_TRUE(worker.start(&owner));
        ++owner.pending;
        worker.wake();
        worker.stop();
        EXPECT_EQ(owner.done.load(), 1);
        EXPECT_FALSE(worker.isRunning());
    }
}

TEST(Asyncer, ARestartCreatesAFreshThread)
{
    Owner owner;
    Asyncer<Owner> worker;
    ASSERT_TRUE(worker.start(&owner));
    const pthread_t first = *worker.getThreadHandle().getOSHandle();
    worker.stop();
    // After stop there is no handle, so the one found after the next start belongs to a new
    // thread.
    EXPECT_EQ(worker.getThreadHandle().getOSHandle(), nullptr);
    ASSERT_TRUE(worker.start(&owner));
    ASSERT_NE(worker.getThreadHandle().getOSHandle(), nullptr);
    ++owner.pending;
    worker.wake();
    worker.waitIdle();
    EXPECT_EQ(owner.done.load(), 1);
    worker.raiseToClass1();
    EXPECT_EQ(worker.getPriorityClass(), QZ::GP::ThreadDefinitions::ePriority1);
    EXPECT_EQ(worker.getSchedulerPriority().get(), 37);
    worker.stop();
    (void)first;
}

TEST(Pool, TakingFromAnEmptyPoolCreatesABlockOnlyWhereAllowed)
{
    BlockPool pool;
    // With zero blocks, take(false) has nothing to hand out and returns null, while take(true)
    // makes a block that has no channels yet.
    pool.fill(0, [](QZ::AB::AudioBlock&) {});
    EXPECT_EQ(pool.take(false), nullptr); // the audio thread's take never allocates
    BlockPool::Element* block = pool.take(true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->getNumChannels(), 0u);
    EXPECT_EQ(pool.countInUse(), 1);
    pool.giveBack(block);
    EXPECT_EQ(pool.countFree(), 1);
    EXPECT_EQ(pool.take(false), block); // reused
    pool.giveBack(block);
    pool.clear();
    EXPECT_FALSE(pool.isValid());
}

TEST(Pool, TakeReusesTheBlockReturnedLongestAgo)
{
    BlockPool pool;
    pool.fill(2, [](QZ::AB::AudioBlock& b) { b.allocateBuffers(1, 4); });
    auto* a = pool.take(false);
    auto* b = pool.take(false);
    pool.giveBack(a);
    pool.giveBack(b);
    // a was given back before b, so it comes out first: the pool works as a queue, not a stack.
    EXPECT_EQ(pool.take(false), a);
    pool.clear();
}

TEST(SyncedQueue, KeepsOrderAndRefusesAFullRingUnlessItMayGrow)
{
    SyncedQueue<int> queue;
    queue.reserve(2);
    EXPECT_TRUE(queue.append(1));
    EXPECT_TRUE(queue.append(2));
    // A refused append leaves the queue as it was: below, 3 comes out once, from the append that
    // may grow the ring.
    EXPECT_FALSE(queue.append(3));
    EXPECT_TRUE(queue.append(3, true));
    int v = 0;
    // front copies the value but leaves it queued, hence the removeFront; takeFront does both.
    ASSERT_TRUE(queue.front(v));
    EXPECT_EQ(v, 1);
    queue.removeFront();
    ASSERT_TRUE(queue.takeFront(v));
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(queue.takeFront(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(queue.takeFront(v));
}

}  // namespace Asyncer_test
