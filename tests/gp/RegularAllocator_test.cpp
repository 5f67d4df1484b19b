/*
 * Tests the pooled allocator, which cuts fixed-size elements out of larger packets, and at the end
 * a small array buffer. Expected sizes are calculated from the pointer and header sizes of the
 * machine, so the numbers hold for any pointer width. A subclass counts packets as they are
 * requested and given back, which makes growth, shrinking and failure visible. The pools follow
 * the order init, allocate and deallocate, then deInit, which may come while elements are still
 * handed out.
 */
#include "gp/src/Common/RegularAllocatorBase_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"
#include "gp/src/Common/ResizableArray_GP.h"
#include "gp/src/Common/TURegularAllocator_GP.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace RegularAllocator_test {

using QZ::GP::DETAIL::RegularAllocatorBase;
using QZ::GP::DETAIL::TURegularAllocator;

namespace {

constexpr int32_t kHeader = int32_t(sizeof(RegularAllocatorBase::tPacketHeader));
constexpr int32_t kLink = int32_t(sizeof(void*));

// Rounds a positive v up to a multiple of m by integer division: 28 and 8 give 35 / 8 = 4, and 4 *
// 8 = 32.
int32_t roundUp(int32_t v, int32_t m)
{
    return (v + m - 1) / m * m;
}

// Counts packet allocations and can refuse them.
class CountingAllocator : public QZ::GP::DETAIL::TURegularAllocatorWT {
public:
    int packets = 0;
    bool refuse = false;
    std::vector<int32_t> requested;

protected:
    void* allocatePacket(int32_t bytes) override
    {
        // A refused request is neither counted nor recorded, so packets is the number of live
        // packets and requested lists only the ones granted.
        if (refuse)
            return nullptr;
        ++packets;
        requested.push_back(bytes);
        return TURegularAllocatorWT::allocatePacket(bytes);
    }
    void deallocatePacket(void* p) override
    {
        --packets;
        TURegularAllocatorWT::deallocatePacket(p);
    }
};

} // namespace

// Each element has a header in front, one pointer wide or 32 bytes when flag bit 4 is set. With
// 8-byte pointers the first case gives n = 20 + 8 = 28, a stride of 32 and a maximum of 20480 / 28
// = 731; the limit is divided by n, not by the stride. A limit of 0 stands for 268435456 bytes.
TEST(RegularAllocator, LayoutComesFromTheMachinesSizes)
{
    struct Case {
        int32_t element, count, limit;
        uint32_t flags;
    };
    const Case cases[] = {{20, 40, 20480, 0}, {24, 8192, 0, 0}, {1, 4, 0, 0}, {20, 4, 100, 4}};
    for (const Case& c : cases) {
        TURegularAllocator a;
        ASSERT_TRUE(a.init(c.element, c.count, c.limit, c.flags));
        const bool aligned = c.flags & 4;
        const int32_t header = aligned ? 32 : kLink;
        const int32_t n = c.element + header;
        EXPECT_EQ(a.getElementHeaderSize(), header);
        EXPECT_EQ(a.getPacketHeaderSize(), aligned ? roundUp(kHeader, 32) : kHeader);
        EXPECT_EQ(a.getStride(), roundUp(n, aligned ? 32 : int32_t(alignof(void*))));
        EXPECT_EQ(a.getMaximumCount(), std::max((c.limit > 0 ? c.limit : 268435456) / n, 1));
        // The first packet holds the requested count even above the maximum: the last case allows
        // 100 / 52 = 1 element per packet but still starts with 4.
        EXPECT_EQ(a.getTotalBytes(), int64_t(c.count) * a.getStride() + a.getPacketHeaderSize());
        a.deInit();
        EXPECT_FALSE(a.isInitialised());
    }
}

TEST(RegularAllocator, PacketsDoubleUpToTheByteLimit)
{
    // The lock pool's numbers: 40 first, doubling, capped at limit / n.
    CountingAllocator a;
    ASSERT_TRUE(a.init(20, 40, 20480, 0));
    const int32_t cap = 20480 / (20 + kLink);
    std::vector<int32_t> expected{40};
    // With 8-byte pointers the cap is 731, so the list becomes 40, 80, 160, 320, 640, 731, 731.
    // The cap is added twice to show that growth stays there.
    while (expected.back() * 2 < cap)
        expected.push_back(expected.back() * 2);
    expected.push_back(cap);
    expected.push_back(cap);

    std::vector<void*> taken;
    // Runs until one packet more than expected exists; the resize below drops that extra one.
    while (a.getPacketCount() <= int32_t(expected.size()))
        taken.push_back(a.allocate());
    std::vector<int32_t> sizes;
    for (int32_t bytes : a.requested)
        sizes.push_back((bytes - a.getPacketHeaderSize()) / a.getStride());
    sizes.resize(expected.size());
    EXPECT_EQ(sizes, expected);
    for (void* p : taken)
        a.deallocate(p);
    EXPECT_EQ(a.getPacketCount(), 1);
    a.deInit();
}

TEST(RegularAllocator, EmptyLaterPacketIsGivenBackButTheFirstStays)
{
    CountingAllocator a;
    ASSERT_TRUE(a.init(20, 40, 20480, 0));
    const int64_t firstBytes = a.getTotalBytes();
    std::vector<void*> first, second;
    for (int i = 0; i < 40; ++i)
        first.push_back(a.allocate());
    EXPECT_EQ(a.packets, 1);
    // The first packet is full, so the first of these calls adds a packet of 80, and the other 79
    // fit into it.
    for (int i = 0; i < 80; ++i)
        second.push_back(a.allocate());
    EXPECT_EQ(a.packets, 2);
    EXPECT_EQ(a.getTotalBytes(), firstBytes + 80 * a.getStride() + a.getPacketHeaderSize());
    for (void* p : second)
        a.deallocate(p);
    EXPECT_EQ(a.packets, 1);
    EXPECT_EQ(a.getTotalBytes(), firstBytes);
    for (void* p : first)
        a.deallocate(p);
    EXPECT_EQ(a.packets, 1); // the first packet is never given back
    // The next packet is the largest so far again (80), not 160.
    EXPECT_EQ(a.getNextCount(), 80);
    a.deInit();
    EXPECT_EQ(a.packets, 0);
}

// Starting at 4 and doubling, 50 elements spread over packets of 4, 8, 16 and 32. Each is filled
// with its own number, and the check comes after all allocations, so an overlap or a link written
// into a neighbour would show.
TEST(RegularAllocator, ElementsAreDistinctAndHoldTheirBytes)
{
    TURegularAllocator a;
    ASSERT_TRUE(a.init(20, 4, 0, 0));
    std::vector<unsigned char*> p;
    for (int i = 0; i < 50; ++i) {
        p.push_back(static_cast<unsigned char*>(a.allocate()));
        std::memset(p.back(), i, 20);
    }
    EXPECT_EQ(std::set<unsigned char*>(p.begin(), p.end()).size(), p.size());
    for (int i = 0; i < 50; ++i)
        for (int b = 0; b < 20; ++b)
            ASSERT_EQ(p[size_t(i)][b], i);
    // Give back in a scattered order; the pool stays consistent.
    for (size_t i = 0; i < p.size(); i += 2)
        a.deallocate(p[i]);
    for (size_t i = 1; i < p.size(); i += 2)
        a.deallocate(p[i]);
    // Giving back a null pointer is allowed and changes nothing.
    a.deallocate(nullptr);
    EXPECT_EQ(a.getPacketCount(), 1);
    a.deInit();
}

// The fourth request can't add a packet and throws. Once p[1] is returned it is the only free
// element, so the next request must hand out that same address.
TEST(RegularAllocator, FixedSizePoolThrowsWhenFull)
{
    TURegularAllocator a;
    ASSERT_TRUE(a.init(16, 3, 0, RegularAllocatorBase::eFixedSize));
    void* p[3];
    for (void*& e : p)
        e = a.allocate();
    EXPECT_THROW(a.allocate(), std::bad_alloc);
    a.deallocate(p[1]);
    EXPECT_EQ(a.allocate(), p[1]);
    a.deInit();
}

TEST(RegularAllocator, AlignedPoolHandsOut32ByteAlignedPointers)
{
    TURegularAllocator a;
    ASSERT_TRUE(a.init(20, 5, 0, RegularAllocatorBase::eAligned32));
    // 40 elements need packets of 5, 10, 20 and 40, so the alignment is checked in four separate
    // packets.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.allocate()) % 32, 0u);
    a.deInit();
}

// 10 / (64 + header) is 0, which is raised to 1. Without that minimum a packet could hold no
// element at all; here the second element simply gets a second packet.
TEST(RegularAllocator, TinyLimitStillAllowsOneElementPerPacket)
{
    TURegularAllocator a;
    ASSERT_TRUE(a.init(64, 1, 10, 0));
    EXPECT_EQ(a.getMaximumCount(), 1);
    void* x = a.allocate();
    void* y = a.allocate();
    EXPECT_NE(x, y);
    EXPECT_EQ(a.getPacketCount(), 2);
    a.deInit();
}

// init does not report a refused first packet, so the failure appears only when allocate throws. A
// later allocate tries again, and the pool works once memory is available.
TEST(RegularAllocator, FailedFirstPacketIsRetriedByAllocate)
{
    CountingAllocator a;
    a.refuse = true;
    ASSERT_TRUE(a.init(8, 4, 0, 0)); // reports success regardless
    EXPECT_EQ(a.packets, 0);
    EXPECT_THROW(a.allocate(), std::bad_alloc);
    a.refuse = false;
    EXPECT_NE(a.allocate(), nullptr);
    EXPECT_EQ(a.packets, 1);
    EXPECT_TRUE(a.init(8, 4, 0, 0)); // initialised already: no change
    EXPECT_EQ(a.packets, 1);
    a.deInit();
}

TEST(RegularAllocatorDA, PreparesItsLockWithThePool)
{
    QZ::GP::DA::RegularAllocator a;
    EXPECT_FALSE(a.getLock().isInitialised());
    ASSERT_TRUE(a.init(20, 4, 0, 0));
    EXPECT_TRUE(a.getLock().isInitialised());
    // The lock becomes usable with init and goes away with deInit, so it may be entered only
    // between the two. Here the caller holds it around both pool calls.
    a.getLock().enter();
    void* p = a.allocate();
    a.deallocate(p);
    a.getLock().leave();
    a.deInit();
    EXPECT_FALSE(a.getLock().isInitialised());
    EXPECT_FALSE(a.isInitialised());
}

// A resize to the current size keeps both the buffer and its contents. Size 0 leaves a null
// buffer, and a later non-zero size allocates again. The copy of 8 bytes takes the seven letters
// and the closing zero.
TEST(ResizableArray, LossyResizeKeepsOrReplacesTheBuffer)
{
    QZ::GP::ResizableArray<char> a(8);
    ASSERT_NE(a.getWriteBuffer(), nullptr);
    std::memcpy(a.getWriteBuffer(), "korvane", 8);
    char* before = a.getWriteBuffer();
    a.lossyResize(8);
    EXPECT_EQ(a.getWriteBuffer(), before);
    EXPECT_STREQ(a.getWriteBuffer(), "korvane");
    EXPECT_EQ(a[2], 'r');
    a.lossyResize(0);
    EXPECT_EQ(a.getWriteBuffer(), nullptr);
    EXPECT_EQ(a.getSize(), 0u);
    a.lossyResize(3);
    EXPECT_NE(a.getWriteBuffer(), nullptr);
    QZ::GP::ResizableArray<char> empty(0);
    EXPECT_EQ(empty.getWriteBuffer(), nullptr);
}

}  // namespace RegularAllocator_test
