/*
 * Hands out fixed-size elements from packets kept in two linked lists: all packets, and those that
 * still have a free element. allocate takes from the head of the second list and adds a packet
 * when that list is empty; deallocate finds the packet through a word stored ahead of the user
 * pointer. A packet leaves the available list when it fills and rejoins at the tail when an
 * element comes back. Memory comes from the derived class through allocatePacket and
 * deallocatePacket, so deInit must run while that class is still alive.
 */
#include "gp/src/Common/RegularAllocatorBase_GP.h"

#include "gp/src/Common/Assertion_GP.h"

#include <algorithm>
#include <climits>
#include <new>

namespace QZ::GP::DETAIL {

namespace {

constexpr int32_t roundUp(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

char* alignUp(char* p, uintptr_t alignment)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(p);
    // The outer remainder keeps an aligned pointer in place: for 32, an address 16 past a boundary
    // moves by 16, one on a boundary by 0.
    return p + ((alignment - v % alignment) % alignment);
}

void*& firstWord(char* element)
{
    return *reinterpret_cast<void**>(element);
}

} // namespace

bool RegularAllocatorBase::init(int32_t elementSize, int32_t count, int32_t maxPacketBytes,
                                uint32_t flags)
{
    if (m_bInitialised)
        return true;
    QZ_GP_ASSERT(elementSize >= 0 && count > 0, "RegularAllocator: invalid element size or count");
    m_uFlags = flags;
    const bool aligned = (flags & eAligned32) != 0;
    m_packetHeaderSize = aligned ? roundUp(int32_t(sizeof(tPacketHeader)), 32)
                                 : int32_t(sizeof(tPacketHeader));
    m_elementHeaderSize = aligned ? 32 : kElementHeader;
    m_elementSize = elementSize;

    // An element must at least hold its link word.
    const int32_t n = std::max(elementSize + m_elementHeaderSize, kElementHeader);
    // With 8-byte pointers, 20-byte elements give n = 28 and a stride of 32; with eAligned32, n is
    // 52 and the stride 64.
    m_stride = roundUp(n, aligned ? 32 : int32_t(alignof(void*)));

    m_totalBytes = 0;
    m_maximumCount = std::max((maxPacketBytes > 0 ? maxPacketBytes : kDefaultPacketLimit) / n, 1);
    m_nextCount = m_largestCount = count;
    m_pFirstPacket = m_pLastPacket = m_pFirstAvail = m_pLastAvail = nullptr;
    m_bInitialised = true;
    allocNewPacket(); // a failure here is retried by the first allocate
    return true;
}

char* RegularAllocatorBase::firstElement(tPacketHeader* packet) const
{
    char* p = reinterpret_cast<char*>(packet) + m_packetHeaderSize;
    return (m_uFlags & eAligned32) ? alignUp(p, 32) : p;
}

RegularAllocatorBase::tPacketHeader* RegularAllocatorBase::allocNewPacket()
{
    // The limit to one packet applies once a packet exists, so a failed first attempt can be
    // repeated.
    if ((m_uFlags & eFixedSize) && m_pFirstPacket)
        return nullptr;
    // Computed in 64 bits so that a large count cannot wrap before the INT_MAX test.
    const int64_t bytes = int64_t(m_nextCount) * m_stride + m_packetHeaderSize
                          + ((m_uFlags & eAligned32) ? kAlignSlack : 0);
    if (bytes > INT_MAX)
        return nullptr;
    void* memory = nullptr;
    try {
        memory = allocatePacket(int32_t(bytes));
    } catch (const std::bad_alloc&) {
        memory = nullptr;
    }
    if (!memory)
        return nullptr;

    auto* packet = static_cast<tPacketHeader*>(memory);
    packet->used = 0;
    packet->capacity = m_nextCount;
    // Leaves out the alignment slack; deallocate subtracts the same sum, so the two must change
    // together.
    m_totalBytes += int64_t(packet->capacity) * m_stride + m_packetHeaderSize;

    packet->pPrev = m_pLastPacket;
    packet->pNext = nullptr;
    (m_pLastPacket ? m_pLastPacket->pNext : m_pFirstPacket) = packet;
    m_pLastPacket = packet;
    // Also sets the packet's two available links, which are still raw memory at this point.
    appendAvailable(packet);

    // Each element links to the one before it: the last element heads the
    // free list and the first one ends it.
    char* element = firstElement(packet);
    void* previous = nullptr;
    for (int32_t i = 0; i < packet->capacity; ++i, element += m_stride) {
        firstWord(element) = previous;
        previous = element;
    }
    // With three elements the first hand-outs are the third, the second, then the first.
    packet->pFree = previous;

    m_largestCount = std::max(m_largestCount, packet->capacity);
    // From a count of 100 the packets hold 100, 200, 400 and so on until m_maximumCount caps them.
    if (m_largestCount <= m_nextCount)
        m_nextCount = int32_t(std::min<int64_t>(2 * int64_t(m_nextCount), m_maximumCount));
    return packet;
}

void* RegularAllocatorBase::allocate(int32_t /*size*/)
{
    QZ_GP_ASSERT(m_bInitialised, "RegularAllocator used before init");
    if (!m_pFirstAvail && !allocNewPacket())
        throw std::bad_alloc();
    tPacketHeader* packet = m_pFirstAvail;
    char* element = static_cast<char*>(packet->pFree);
    // The next free link must be read before the packet pointer overwrites the same word.
    packet->pFree = firstWord(element);
    firstWord(element) = packet;
    if (++packet->used >= packet->capacity)
        unlinkAvailable(packet);
    return element + m_elementHeaderSize;
}

void RegularAllocatorBase::deallocate(void* p)
{
    if (!p)
        return;
    char* element = static_cast<char*>(p) - m_elementHeaderSize;
    auto* packet = static_cast<tPacketHeader*>(firstWord(element));
    firstWord(element) = packet->pFree;
    packet->pFree = element;
    // Tested before the decrement: only a full packet is off the available list, and appending one
    // that is already on it would corrupt the links.
    if (packet->used >= packet->capacity)
        appendAvailable(packet);
    if (--packet->used > 0 || packet == m_pFirstPacket)
        return;

    // The packet is empty: give it back.
    m_totalBytes -= int64_t(packet->capacity) * m_stride + m_packetHeaderSize;
    // After packets of 100 and 200 the next count is 400; giving back the 200 one sets it to 200
    // again.
    if (packet->capacity >= m_largestCount)
        m_nextCount = m_largestCount;
    unlinkPacket(packet);
    deallocatePacket(packet);
}

void RegularAllocatorBase::deInit()
{
    if (!m_bInitialised)
        return;
    while (tPacketHeader* packet = m_pFirstPacket) {
        unlinkPacket(packet);
        deallocatePacket(packet);
    }
    m_totalBytes = 0;
    m_bInitialised = false;
}

int32_t RegularAllocatorBase::getPacketCount() const
{
    int32_t n = 0;
    for (const tPacketHeader* p = m_pFirstPacket; p; p = p->pNext)
        ++n;
    return n;
}

void RegularAllocatorBase::unlinkPacket(tPacketHeader* packet)
{
    (packet->pPrev ? packet->pPrev->pNext : m_pFirstPacket) = packet->pNext;
    (packet->pNext ? packet->pNext->pPrev : m_pLastPacket) = packet->pPrev;
    packet->pPrev = packet->pNext = nullptr;
    unlinkAvailable(packet);
}

void RegularAllocatorBase::unlinkAvailable(tPacketHeader* packet)
{
    // A packet alone in the list has two null links, so the head is compared as well.
    const bool linked = packet->pAvailPrev || packet->pAvailNext || m_pFirstAvail == packet;
    if (!linked)
        return;
    (packet->pAvailPrev ? packet->pAvailPrev->pAvailNext : m_pFirstAvail) = packet->pAvailNext;
    (packet->pAvailNext ? packet->pAvailNext->pAvailPrev : m_pLastAvail) = packet->pAvailPrev;
    packet->pAvailPrev = packet->pAvailNext = nullptr;
}

void RegularAllocatorBase::appendAvailable(tPacketHeader* packet)
{
    packet->pAvailPrev = m_pLastAvail;
    packet->pAvailNext = nullptr;
    (m_pLastAvail ? m_pLastAvail->pAvailNext : m_pFirstAvail) = packet;
    m_pLastAvail = packet;
}

} // namespace QZ::GP::DETAIL
