#include "gp/src/Common/CriticalSection_GP.h"
#include "gp/src/Common/CriticalSectionDA_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <gtest/gtest.h>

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

}  // namespace CriticalSection_test
