// A lock-free pool of fixed-size elements for real-time threads: one free
// list popped and pushed with compare-and-swap; packets are added on demand
// and kept until deInit.
//
// The free-list head is one 64-bit word: the index of the first free
// element and a tag that changes on every successful swap, so a pop whose
// head was taken and given back meanwhile fails its swap instead of
// installing a stale next link. An element's index names its packet (high
// bits) and its slot in the packet (low bits); the packets' element bases
// sit in a two-level directory whose chunks are added with the packets.
//
// Taking and giving back never throw and never lock. allocate() may add a
// packet with malloc when the list runs empty; tryAllocate() never does and
// is the form for the audio thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::GP::Atomic {

class RegularAllocator {
public:
    enum eFlags : uint32_t {
        eAligned32 = 0x4 // user pointers on 32-byte boundaries
    };

    static constexpr uint32_t kSlotBits = 20;
    // Elements per packet that an index can name.
    static constexpr uint32_t kMaxPacketCount = (1u << kSlotBits) - 1;
    // Packets an allocator can hold (index 0 means "none").
    static constexpr uint32_t kMaxPackets = (1u << (32 - kSlotBits)) - 1;
    // Directory entries per chunk.
    static constexpr uint32_t kChunkEntries = 64;
    // Bytes before each element's user part: its own index and the next
    // free index.
    static constexpr uint32_t kElementHeader = 8;
    // Bytes at the start of a packet: the link to the previous packet.
    static constexpr uint32_t kPacketHeader = uint32_t(sizeof(void*));

    RegularAllocator() = default;
    RegularAllocator(const RegularAllocator&) = delete;
    RegularAllocator& operator=(const RegularAllocator&) = delete;
    virtual ~RegularAllocator() = default; // releases nothing: owners call deInit()

    // Once only (true without change when initialised): elements of
    // elementSize bytes, a first packet of initialCount, later packets of
    // growCount (initialCount when 0). A first packet that cannot be had is
    // retried by the first take.
    bool init(uint32_t elementSize, uint32_t initialCount, uint32_t growCount, uint32_t flags);
    // Frees every packet. No other thread may use the pool meanwhile.
    void deInit();
    bool isInitialised() const { return m_bInitialised; }

    // Adds a packet of count elements to the free list; false when memory
    // cannot be had, count is 0 or too large, or the directory is full.
    bool allocNewPacket(uint32_t count) noexcept;

    // Takes an element; adds a packet when none is free. Null when no
    // packet can be added.
    void* allocate() noexcept;
    // Takes an element without ever adding a packet: null when none is
    // free. No heap, no lock.
    void* tryAllocate() noexcept;
    // Gives an element of this pool back; null is ignored.
    void deallocate(void* p) noexcept;

    uint32_t getElementSize() const { return m_uElementSize; }
    uint32_t getStride() const { return m_uStride; }
    uint32_t getGrowCount() const { return m_uGrowCount; }
    uint32_t getElementOffset() const { return m_uElementOffset; }
    uint32_t getPacketCount() const { return m_packetCount.load(std::memory_order_acquire); }
    // Counts the free list; only meaningful while no other thread uses it.
    uint32_t countFree() const;

private:
    using tChunk = std::atomic<char*>;
    char* elementAddress(uint32_t index) const;
    bool publishBase(uint32_t packetNumber, char* base) noexcept;
    static std::atomic<uint32_t>& nextLink(char* element);
    static uint32_t ownIndex(const char* element);
    void* pop(bool grow) noexcept;

    uint32_t m_uElementSize = 0;
    uint32_t m_uStride = 0;
    uint32_t m_uGrowCount = 0;
    uint32_t m_uPacketHeaderSize = 0;
    uint32_t m_uElementOffset = 0;
    uint32_t m_uFlags = 0;
    bool m_bInitialised = false;
    std::atomic<void*> m_packetList{nullptr}; // most recent packet first
    std::atomic<uint64_t> m_freeHead{0};      // tag << 32 | index (0: empty)
    std::atomic<uint32_t> m_packetCount{0};
    // Element bases of the packets, kChunkEntries per chunk.
    std::atomic<tChunk*> m_directory[(kMaxPackets + kChunkEntries - 1) / kChunkEntries] = {};
};

} // namespace QZ::GP::Atomic
