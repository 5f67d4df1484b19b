// Lock-free pool of fixed-size elements for events taken and returned on
// real-time threads. Elements sit on one free list popped and pushed with
// compare-and-swap; the head carries a change counter in the pointer's
// unused top 16 bits, so a stale pop (element taken and returned again
// meanwhile) cannot succeed. Packets are kept until deInit.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::AB {

class EventPool {
public:
    EventPool() = default;
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;
    // Releases nothing; deInit does.
    ~EventPool() = default;

    // Once: element size, first packet and later packets (growCount 0: the
    // initial count). True when prepared.
    bool init(uint32_t elementSize, uint32_t initialCount, uint32_t growCount, uint32_t flags);
    // Adds a packet of count elements; false when memory cannot be had.
    bool allocNewPacket(uint32_t count);
    // Frees every packet; elements handed out become invalid.
    void deInit();

    // Takes an element (16-byte aligned user area); grows by a packet when
    // empty and throws std::bad_alloc when that fails.
    void* allocate();
    // Returns an element from any thread.
    void deallocate(void* element);

    bool isInitialised() const { return m_bInitialised; }
    uint32_t getElementSize() const { return m_uElementSize; }

private:
    struct tNode {
        std::atomic<tNode*> next;
    };
    static constexpr uint32_t kHeader = 16; // link word, padded to keep the user area aligned

    void pushChain(tNode* first, tNode* last);

    uint32_t m_uElementSize = 0;
    uint32_t m_uStride = 0;
    uint32_t m_uGrowCount = 0;
    bool m_bInitialised = false;
    std::atomic<void*> m_packets{nullptr};
    std::atomic<uint64_t> m_free{0};
};

} // namespace QZ::AB
