/*
 * Checks a pool of equal-sized elements from a single thread: how it lays elements out, when it
 * adds packets, and when it refuses to. Each test sets up its own pool with init, takes elements
 * by allocate or tryAllocate, and compares the packet and free counts with sums worked out from
 * the init arguments. The order matters at the end, since after deInit the pool hands out nothing.
 */
#include "gp/src/Common/AtomicRegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace AtomicRegularAllocator_test {

using QZ::GP::Atomic::RegularAllocator;

TEST(AtomicRegularAllocator, LayoutAndGrowthByTheGrowCount)
{
    auto a = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(a->init(36, 10, 0, 0)); // grow count 0: grows by the initial count
    EXPECT_EQ(a->getGrowCount(), 10u);
    EXPECT_EQ(a->getElementOffset(), RegularAllocator::kElementHeader);
    EXPECT_EQ(a->getStride() % alignof(void*), 0u);
    EXPECT_GE(a->getStride(), 36u + RegularAllocator::kElementHeader);
    EXPECT_EQ(a->getPacketCount(), 1u);
    EXPECT_EQ(a->countFree(), 10u);

    std::vector<void*> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(a->tryAllocate());
    EXPECT_EQ(a->tryAllocate(), nullptr); // never grows
    EXPECT_EQ(a->getPacketCount(), 1u);
    taken.push_back(a->allocate()); // grows by 10
    EXPECT_EQ(a->getPacketCount(), 2u);
    // Two packets of 10 hold 20 elements and 11 are out, which leaves 9.
    EXPECT_EQ(a->countFree(), 9u);
    for (void* p : taken)
        a->deallocate(p);
    EXPECT_EQ(a->countFree(), 20u); // packets are kept
    EXPECT_TRUE(a->init(8, 1, 1, 0)); // once only
    EXPECT_EQ(a->getElementSize(), 36u);
    a->deInit();
    EXPECT_FALSE(a->isInitialised());
    EXPECT_EQ(a->allocate(), nullptr);
}

TEST(AtomicRegularAllocator, ElementsAreDistinctAndKeepTheirBytes)
{
    auto a = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(a->init(36, 1000, 1000, 0));
    std::vector<unsigned char*> p;
    for (int i = 0; i < 2500; ++i) {
        p.push_back(static_cast<unsigned char*>(a->allocate()));
        ASSERT_NE(p.back(), nullptr);
        // The pattern repeats after 256 elements, so the bytes alone cannot prove that elements
        // differ; the set of addresses below does.
        std::memset(p.back(), i & 0xFF, 36);
    }
    EXPECT_EQ(std::set<unsigned char*>(p.begin(), p.end()).size(), p.size());
    for (size_t i = 0; i < p.size(); ++i)
        for (int b = 0; b < 36; ++b)
            ASSERT_EQ(p[i][b], i & 0xFF);
    // 2500 elements at 1000 a packet need three packets.
    EXPECT_EQ(a->getPacketCount(), 3u);
    for (void* e : p)
        a->deallocate(e);
    a->deallocate(nullptr);
    EXPECT_EQ(a->countFree(), 3000u);
    a->deInit();
}

TEST(AtomicRegularAllocator, AlignedElementsStartOn32Bytes)
{
    auto a = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(a->init(36, 7, 5, RegularAllocator::eAligned32));
    EXPECT_EQ(a->getStride() % 32, 0u);
    // Thirty elements outrun the first packet of 7, so the packets of 5 added by growth must be
    // aligned too.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a->allocate()) % 32, 0u);
    a->deInit();
}

TEST(AtomicRegularAllocator, RefusesPacketsItCannotIndex)
{
    auto a = std::make_unique<RegularAllocator>();
    ASSERT_TRUE(a->init(4, 1, 1, 0));
    EXPECT_FALSE(a->allocNewPacket(0));
    EXPECT_FALSE(a->allocNewPacket(RegularAllocator::kMaxPacketCount + 1));
    for (uint32_t i = a->getPacketCount(); i < RegularAllocator::kMaxPackets; ++i)
        ASSERT_TRUE(a->allocNewPacket(1));
    EXPECT_FALSE(a->allocNewPacket(1)); // directory full
    // One element per packet makes the free count equal the packet count.
    EXPECT_EQ(a->countFree(), RegularAllocator::kMaxPackets);
    std::vector<void*> all;
    while (void* p = a->allocate())
        all.push_back(p); // ends with null, no exception
    EXPECT_EQ(all.size(), size_t(RegularAllocator::kMaxPackets));
    for (void* p : all)
        a->deallocate(p);
    a->deInit();
}

}  // namespace AtomicRegularAllocator_test
