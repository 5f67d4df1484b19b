// A pool of fixed-size elements carved from packets. Each packet keeps its
// own free list; packets grow in doubling sizes up to a byte limit, and a
// packet that becomes empty is given back (except the first one). Not
// thread-safe: shared pools wrap every call in a lock (RegularAllocatorDA_GP.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace QZ::GP::DETAIL {

class RegularAllocatorBase {
public:
    enum eFlags : uint32_t {
        eFixedSize = 0x1,      // never more than one packet
        eAligned32 = 0x4       // user pointers on 32-byte boundaries
    };

    // Head of every packet. The elements follow (with eAligned32 moved up to
    // the next 32-byte boundary).
    struct tPacketHeader {
        tPacketHeader* pPrev;      // packet list
        tPacketHeader* pNext;
        tPacketHeader* pAvailPrev; // packets that still have a free element
        tPacketHeader* pAvailNext;
        void* pFree;               // first free element of this packet
        int32_t used;              // elements handed out
        int32_t capacity;          // elements in the packet
    };

    // Byte limit of one packet when init is given none.
    static constexpr int32_t kDefaultPacketLimit = 268435456;
    // Alignment that the array allocation guarantees; with eAligned32 a
    // packet asks for this much less than 32 bytes extra to align its first
    // element.
    static constexpr int32_t kAlignSlack = 32 - int32_t(alignof(std::max_align_t));
    // The first word of an element: its packet while handed out, the next
    // free element while free.
    static constexpr int32_t kElementHeader = int32_t(sizeof(void*));

    constexpr RegularAllocatorBase() = default;
    RegularAllocatorBase(const RegularAllocatorBase&) = delete;
    RegularAllocatorBase& operator=(const RegularAllocatorBase&) = delete;
    virtual ~RegularAllocatorBase() = default; // releases nothing: owners call deInit()

    // Prepares the pool for elements of elementSize bytes, a first packet
    // of count elements and packets of at most maxPacketBytes (0: the
    // default limit). True also when already initialised (no change) and
    // when the first packet could not be obtained (allocate tries again).
    bool init(int32_t elementSize, int32_t count, int32_t maxPacketBytes, uint32_t flags);
    // Gives back every packet; handed-out elements become invalid.
    void deInit();
    bool isInitialised() const { return m_bInitialised; }

    // Hands out one element (the argument is unused: the size is fixed).
    // Throws std::bad_alloc when no element is free and no packet can be
    // added.
    void* allocate(int32_t size = 0);
    // Takes an element of this pool back; null is ignored.
    void deallocate(void* p);

    // Adds one packet of the next count; null when that fails.
    tPacketHeader* allocNewPacket();

    int32_t getElementSize() const { return m_elementSize; }
    int32_t getStride() const { return m_stride; }
    int32_t getNextCount() const { return m_nextCount; }
    int32_t getLargestCount() const { return m_largestCount; }
    int32_t getMaximumCount() const { return m_maximumCount; }
    int64_t getTotalBytes() const { return m_totalBytes; }
    int32_t getPacketHeaderSize() const { return m_packetHeaderSize; }
    int32_t getElementHeaderSize() const { return m_elementHeaderSize; }
    uint32_t getFlags() const { return m_uFlags; }
    int32_t getPacketCount() const;

protected:
    virtual void* allocatePacket(int32_t bytes) = 0;
    virtual void deallocatePacket(void* p) = 0;

private:
    char* firstElement(tPacketHeader* packet) const;
    void unlinkPacket(tPacketHeader* packet);
    void unlinkAvailable(tPacketHeader* packet);
    void appendAvailable(tPacketHeader* packet);

    int32_t m_elementSize = 0;
    int32_t m_stride = 0;
    int32_t m_nextCount = 0;
    int32_t m_largestCount = 0;
    int32_t m_maximumCount = 0;
    int64_t m_totalBytes = 0;
    int32_t m_packetHeaderSize = 0;
    int32_t m_elementHeaderSize = 0;
    uint32_t m_uFlags = 0;
    bool m_bInitialised = false;
    tPacketHeader* m_pFirstPacket = nullptr;
    tPacketHeader* m_pLastPacket = nullptr;
    tPacketHeader* m_pFirstAvail = nullptr;
    tPacketHeader* m_pLastAvail = nullptr;
};

} // namespace QZ::GP::DETAIL
