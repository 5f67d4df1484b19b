/*
 * Keeps free elements chained by 32-bit indices instead of pointers. init fixes the element layout
 * and adds the first packet. allocNewPacket claims a packet number, links the new elements,
 * publishes their base address and then splices the whole chain into the free list with one swap.
 * pop turns the head index into an address through the directory, and deallocate pushes an element
 * back under the index stored in front of it. A base has to be published before an index of its
 * packet becomes reachable, or pop would look up an empty entry.
 */
#include "gp/src/Common/AtomicRegularAllocator_GP.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace QZ::GP::Atomic {

namespace {

constexpr uint32_t kSlotMask = (1u << RegularAllocator::kSlotBits) - 1;
// With eAligned32 a packet asks for this much more than the header and
// elements, so that the first element can move up to a 32-byte boundary.
constexpr uint32_t kAlignSlack = 32 - uint32_t(alignof(std::max_align_t));

// The division drops the remainder: 100-byte elements with a 32-byte offset give 132 + 31 = 163,
// 163 / 32 = 5, and so a stride of 160.
constexpr uint32_t roundUp(uint32_t value, uint32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The tag goes up by one, and its carry is shifted out when it wraps. A head with tag 5, given
// index 0x00100001, becomes 0x0000000600100001.
constexpr uint64_t makeHead(uint64_t previousHead, uint32_t index)
{
    return (((previousHead >> 32) + 1) << 32) | index;
}

} // namespace

bool RegularAllocator::init(uint32_t elementSize, uint32_t initialCount, uint32_t growCount,
                            uint32_t flags)
{
    if (m_bInitialised)
        return true;
    m_uFlags = flags;
    const bool aligned = (flags & eAligned32) != 0;
    m_uElementSize = elementSize;
    m_uPacketHeaderSize = aligned ? 32 : kPacketHeader;
    m_uElementOffset = aligned ? 32 : kElementHeader;
    m_uStride = roundUp(elementSize + m_uElementOffset, aligned ? 32 : uint32_t(alignof(void*)));
    m_uGrowCount = growCount != 0 ? growCount : initialCount;
    m_packetList.store(nullptr, std::memory_order_relaxed);
    m_freeHead.store(0, std::memory_order_relaxed);
    m_packetCount.store(0, std::memory_order_relaxed);
    // Set before the first packet is added, because allocNewPacket refuses a pool that is not
    // initialised.
    m_bInitialised = true;
    allocNewPacket(initialCount);
    return true;
}

void RegularAllocator::deInit()
{
    if (!m_bInitialised)
        return;
    void* packet = m_packetList.exchange(nullptr, std::memory_order_acquire);
    while (packet) {
        // The link lies inside the packet, so it has to be read before the packet is freed.
        void* previous = *static_cast<void**>(packet);
        std::free(packet);
        packet = previous;
    }
    for (auto& chunk : m_directory)
        std::free(chunk.exchange(nullptr, std::memory_order_acquire));
    // A later init numbers its packets from 0 again, in step with the emptied directory.
    m_packetCount.store(0, std::memory_order_relaxed);
    m_freeHead.store(0, std::memory_order_relaxed);
    m_bInitialised = false;
}

std::atomic<uint32_t>& RegularAllocator::nextLink(char* element)
{
    // The link follows the element's 4-byte own index. The atomic was created there by placement
    // new in allocNewPacket.
    return *std::launder(reinterpret_cast<std::atomic<uint32_t>*>(element + 4));
}

uint32_t RegularAllocator::ownIndex(const char* element)
{
    return *reinterpret_cast<const uint32_t*>(element);
}

// The index must not be 0. Its packet part is one above the packet number: 0x04700005 has packet
// part 71, so it names packet 70, found in chunk 1 at entry 6, and slot 5 of that packet.
char* RegularAllocator::elementAddress(uint32_t index) const
{
    const uint32_t packet = (index >> kSlotBits) - 1;
    const tChunk* chunk = m_directory[packet / kChunkEntries].load(std::memory_order_acquire);
    return chunk[packet % kChunkEntries].load(std::memory_order_acquire)
           + size_t(index & kSlotMask) * m_uStride;
}

bool RegularAllocator::publishBase(uint32_t packetNumber, char* base) noexcept
{
    std::atomic<tChunk*>& slot = m_directory[packetNumber / kChunkEntries];
    tChunk* chunk = slot.load(std::memory_order_acquire);
    if (!chunk) {
        auto* fresh = static_cast<tChunk*>(std::malloc(sizeof(tChunk) * kChunkEntries));
        if (!fresh)
            return false;
        for (uint32_t i = 0; i < kChunkEntries; ++i)
            new (fresh + i) tChunk(nullptr);
        // A failed exchange loads the installed chunk into chunk, so both threads go on with the
        // same one.
        if (slot.compare_exchange_strong(chunk, fresh, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
            chunk = fresh;
        else
            std::free(fresh); // another thread installed the chunk first
    }
    // Pairs with the acquire load in elementAddress.
    chunk[packetNumber % kChunkEntries].store(base, std::memory_order_release);
    return true;
}

bool RegularAllocator::allocNewPacket(uint32_t count) noexcept
{
    if (!m_bInitialised || count == 0 || count > kMaxPacketCount)
        return false;
    // Claim a directory entry first; it fixes the indices of the elements.
    uint32_t packetNumber = m_packetCount.load(std::memory_order_relaxed);
    // A failed exchange reloads packetNumber, so the limit is tested afresh on each try.
    do {
        if (packetNumber >= kMaxPackets)
            return false;
    } while (!m_packetCount.compare_exchange_weak(packetNumber, packetNumber + 1,
                                                  std::memory_order_acq_rel,
                                                  std::memory_order_relaxed));

    const bool aligned = (m_uFlags & eAligned32) != 0;
    // count is widened first, because count times stride can exceed 32 bits.
    const size_t bytes = m_uPacketHeaderSize + size_t(count) * m_uStride + (aligned ? kAlignSlack : 0);
    char* packet = static_cast<char*>(std::malloc(bytes));
    if (!packet)
        return false; // the claimed entry stays empty; indices never name it

    char* base = packet + m_uPacketHeaderSize;
    if (aligned)
        base += (32 - reinterpret_cast<uintptr_t>(base) % 32) % 32;

    // Link the elements in ascending order.
    const uint32_t firstIndex = (packetNumber + 1) << kSlotBits;
    for (uint32_t i = 0; i < count; ++i) {
        char* element = base + size_t(i) * m_uStride;
        *reinterpret_cast<uint32_t*>(element) = firstIndex | i;
        // The last element gets 0, the end of the chain, until the chain is spliced in below.
        new (element + 4) std::atomic<uint32_t>(i + 1 < count ? (firstIndex | (i + 1)) : 0);
    }
    // No index of this packet is in the free list yet, so on failure it can be freed without
    // another thread having seen it.
    if (!publishBase(packetNumber, base)) {
        std::free(packet);
        return false;
    }

    // Remember the packet for deInit.
    void* previousPacket = m_packetList.load(std::memory_order_relaxed);
    do {
        *reinterpret_cast<void**>(packet) = previousPacket;
    } while (!m_packetList.compare_exchange_weak(previousPacket, packet, std::memory_order_release,
                                                 std::memory_order_relaxed));

    // Put the whole chain in front of the free list.
    std::atomic<uint32_t>& lastLink = nextLink(base + size_t(count - 1) * m_uStride);
    uint64_t head = m_freeHead.load(std::memory_order_relaxed);
    // The last link is rewritten on each try, since a failed swap reloads head. The release order
    // makes all links and indices visible to a pop that acquires the new head.
    do {
        lastLink.store(uint32_t(head), std::memory_order_relaxed);
    } while (!m_freeHead.compare_exchange_weak(head, makeHead(head, firstIndex),
                                               std::memory_order_release,
                                               std::memory_order_relaxed));
    return true;
}

void* RegularAllocator::pop(bool grow) noexcept
{
    uint64_t head = m_freeHead.load(std::memory_order_acquire);
    for (;;) {
        const uint32_t index = uint32_t(head);
        if (index == 0) {
            if (!grow || !allocNewPacket(m_uGrowCount))
                return nullptr;
            // Other threads may already have emptied the new packet, so the loop tests the head
            // again rather than assuming an element is there.
            head = m_freeHead.load(std::memory_order_acquire);
            continue;
        }
        char* element = elementAddress(index);
        // May be stale when another thread took the element meanwhile; the
        // tag then makes the swap below fail.
        const uint32_t next = nextLink(element).load(std::memory_order_relaxed);
        // On failure head holds the current value and the loop starts over from it. A next of 0
        // leaves the list empty but still advances the tag.
        if (m_freeHead.compare_exchange_weak(head, makeHead(head, next), std::memory_order_acquire,
                                             std::memory_order_acquire))
            return element + m_uElementOffset;
    }
}

void* RegularAllocator::allocate() noexcept
{
    return m_bInitialised ? pop(true) : nullptr;
}

void* RegularAllocator::tryAllocate() noexcept
{
    return m_bInitialised ? pop(false) : nullptr;
}

// The element must be given back once per take: pushed again while it is the head, it would link
// to itself.
void RegularAllocator::deallocate(void* p) noexcept
{
    if (!p)
        return;
    char* element = static_cast<char*>(p) - m_uElementOffset;
    // The index lies in front of the user part, so it is still there from allocNewPacket as long
    // as the user stays inside the element.
    const uint32_t index = ownIndex(element);
    std::atomic<uint32_t>& link = nextLink(element);
    uint64_t head = m_freeHead.load(std::memory_order_relaxed);
    do {
        link.store(uint32_t(head), std::memory_order_relaxed);
    } while (!m_freeHead.compare_exchange_weak(head, makeHead(head, index), std::memory_order_release,
                                               std::memory_order_relaxed));
}

uint32_t RegularAllocator::countFree() const
{
    uint32_t n = 0;
    for (uint32_t index = uint32_t(m_freeHead.load(std::memory_order_acquire)); index != 0; ++n)
        index = nextLink(elementAddress(index)).load(std::memory_order_relaxed);
    return n;
}

} // namespace QZ::GP::Atomic
