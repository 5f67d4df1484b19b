#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/CriticalSectionDA_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <gtest/gtest.h>

#include <array>
#include <barrier>
#include <thread>
#include <vector>

namespace CriticalSection_test {

using QZ::GP::CriticalSection;

TEST(CriticalSection, InitTwiceTakesOneElementAndDeInitTwiceIsHarmless)
{
    ASSERT_TRUE(CriticalSection::staticInit());
    CriticalSection lock;
    EXPECT_FALSE(lock.isInitialised());
    lock.deInit(); // without init: nothing

    ASSERT_TRUE(lock.init());
    auto* impl = lock.getImpl();
    ASSERT_TRUE(lock.init());
    EXPECT_EQ(lock.getImpl(), impl);
    EXPECT_TRUE(impl->isInitialised());
    lock.deInit();
    EXPECT_FALSE(lock.isInitialised());
    lock.deInit();
    // The returned element is handed out again.
    ASSERT_TRUE(lock.init());
    EXPECT_EQ(lock.getImpl(), impl);
    lock.deInit();
}

TEST(CriticalSection, PoolLayoutFollowsTheElementSize)
{
    ASSERT_TRUE(CriticalSection::staticInit());
    auto& pool = CriticalSection::getPool();
    const int32_t element = int32_t(sizeof(QZ::GP::DA::CriticalSection));
    EXPECT_EQ(pool.getElementSize(), element);
    const int32_t n = element + int32_t(sizeof(void*));
    EXPECT_EQ(pool.getMaximumCount(), CriticalSection::kPoolPacketLimit / n);
    EXPECT_EQ(pool.getStride() % int32_t(alignof(void*)), 0);
}

TEST(CriticalSection, PoolGrowsPastItsFirstPacket)
{
    ASSERT_TRUE(CriticalSection::staticInit());
    auto& pool = CriticalSection::getPool();
    const int32_t packetsBefore = pool.getPacketCount();
    std::vector<CriticalSection> locks(CriticalSection::kPoolFirstCount + 5);
    for (auto& l : locks)
        ASSERT_TRUE(l.init());
    EXPECT_GT(pool.getPacketCount(), packetsBefore);
    for (auto& l : locks) {
        l.enter();
        l.leave();
        l.deInit();
    }
    EXPECT_EQ(pool.getPacketCount(), packetsBefore);
}

TEST(CriticalSection, WorksBeforeTheLibraryStarts)
{
    // init prepares the pool itself when nobody has yet.
    CriticalSection::staticDeInit();
    CriticalSection lock;
    ASSERT_TRUE(lock.init());
    lock.enter();
    EXPECT_TRUE(lock.isOwnedByCurrentThread());
    lock.leave();
    EXPECT_FALSE(lock.isOwnedByCurrentThread());
    lock.deInit();
}

// A lock knows its owner among threads alive at once: each of several threads
// holds a lock of its own (entered, then tried again, which nests), and while
// all of them hold theirs, each owns its own lock and none of the others', whose
// tryEnter fails.
TEST(CriticalSection, EachOfThreadsAliveAtOnceOwnsOnlyTheLockItEntered)
{
    constexpr size_t kThreads = 5; // the test's own thread and four more
    ASSERT_TRUE(CriticalSection::staticInit());
    std::array<CriticalSection, kThreads> locks;
    for (CriticalSection& lock : locks)
        ASSERT_TRUE(lock.init());
    // seen[t][l]: whether thread t owns lock l, and whether its tryEnter of
    // lock l succeeded.
    std::array<std::array<bool, kThreads>, kThreads> owns{};
    std::array<std::array<bool, kThreads>, kThreads> tried{};
    std::array<uint32_t, kThreads> nested{};
    std::barrier<> step(kThreads);
    const auto run = [&](size_t t) {
        locks[t].enter();
        nested[t] = locks[t].tryEnter() ? locks[t].getImpl()->getRecursion() : 0;
        step.arrive_and_wait(); // every lock is held
        for (size_t l = 0; l < kThreads; ++l) {
            owns[t][l] = locks[l].isOwnedByCurrentThread();
            if (l != t) {
                tried[t][l] = locks[l].tryEnter();
                if (tried[t][l])
                    locks[l].leave();
            }
        }
        step.arrive_and_wait(); // every thread has looked
        locks[t].leave();
        locks[t].leave();
    };
    std::vector<std::thread> others;
    for (size_t t = 1; t < kThreads; ++t)
        others.emplace_back(run, t);
    run(0);
    for (std::thread& other : others)
        other.join();
    for (size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(nested[t], 2u) << t;
        for (size_t l = 0; l < kThreads; ++l) {
            EXPECT_EQ(owns[t][l], l == t) << t << " " << l;
            EXPECT_FALSE(tried[t][l]) << t << " " << l;
        }
        EXPECT_FALSE(locks[t].isOwnedByCurrentThread()) << t;
        EXPECT_EQ(locks[t].getImpl()->getWaiters(), 0) << t;
    }
    for (CriticalSection& lock : locks)
        lock.deInit();
}

}  // namespace CriticalSection_test
