/*
 * Hands out fixed-size elements from larger packets of memory without locks. init sets the sizes
 * and must come first; allocNewPacket carves a packet into nodes and publishes them through
 * pushChain, which deallocate also uses to return a single node. allocate pops from the same list
 * and adds a packet when it is empty. deInit may run only when no other thread is using the pool.
 */
#include "ab/src/EventPool_AB.h"

#include <cstdlib>
#include <new>

namespace QZ::AB {

namespace {

constexpr uint64_t kPointerMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kTagUnit = uint64_t(1) << 48;

// Packets begin with the link to the previously allocated packet.
constexpr uint32_t kPacketHeader = 16;

} // namespace

bool EventPool::init(uint32_t elementSize, uint32_t initialCount, uint32_t growCount, uint32_t)
{
    if (m_bInitialised)
        return true;
    m_uElementSize = elementSize;
    // An element of 20 bytes rounds up to 32 and, with the link header, gets a stride of 48.
    m_uStride = kHeader + ((elementSize + 15u) & ~15u);
    m_uGrowCount = growCount != 0 ? growCount : initialCount;
    m_bInitialised = true;
    if (initialCount != 0)
        allocNewPacket(initialCount);
    return true;
}

void EventPool::pushChain(tNode* first, tNode* last)
{
    uint64_t head = m_free.load(std::memory_order_relaxed);
    uint64_t desired;
    do {
        // Repeated on each retry, since a failed exchange reloads head. The release order then
        // makes the link visible to the thread that pops the node.
        last->next.store(reinterpret_cast<tNode*>(head & kPointerMask), std::memory_order_relaxed);
        desired = (reinterpret_cast<uint64_t>(first) & kPointerMask) | ((head & ~kPointerMask) + kTagUnit);
    } while (!m_free.compare_exchange_weak(head, desired, std::memory_order_release, std::memory_order_relaxed));
}

bool EventPool::allocNewPacket(uint32_t count)
{
    if (count == 0)
        return false;
    size_t bytes = kPacketHeader + size_t(count) * m_uStride;
    auto* packet = static_cast<unsigned char*>(std::aligned_alloc(16, (bytes + 15) & ~size_t(15)));
    if (packet == nullptr)
        return false;
    tNode* first = nullptr;
    tNode* prev = nullptr;
    // Nodes are linked in address order while still private to this thread, so one successful
    // exchange adds the whole packet to the free list.
    for (uint32_t i = 0; i < count; ++i) {
        auto* node = new (packet + kPacketHeader + size_t(i) * m_uStride) tNode;
        node->next.store(nullptr, std::memory_order_relaxed);
        if (prev != nullptr)
            prev->next.store(node, std::memory_order_relaxed);
        else
            first = node;
        prev = node;
    }
    // Chain the packet for deInit.
    void* head = m_packets.load(std::memory_order_relaxed);
    do {
        *reinterpret_cast<void**>(packet) = head;
    } while (!m_packets.compare_exchange_weak(head, packet, std::memory_order_acq_rel, std::memory_order_relaxed));
    pushChain(first, prev);
    return true;
}

void EventPool::deInit()
{
    if (!m_bInitialised)
        return;
    void* p = m_packets.exchange(nullptr);
    while (p != nullptr) {
        void* next = *reinterpret_cast<void**>(p);
        std::free(p);
        p = next;
    }
    m_free.store(0);
    m_bInitialised = false;
}

void* EventPool::allocate()
{
    uint64_t head = m_free.load(std::memory_order_acquire);
    for (;;) {
        auto* node = reinterpret_cast<tNode*>(head & kPointerMask);
        if (node == nullptr) {
            if (!allocNewPacket(m_uGrowCount))
                throw std::bad_alloc();
            // Another thread may already have taken the new elements, so start over from the
            // current head.
            head = m_free.load(std::memory_order_acquire);
            continue;
        }
        // Another thread may have popped this node meanwhile. The read still hits allocated memory
        // because packets stay until deInit, and the changed head makes the exchange below fail.
        tNode* next = node->next.load(std::memory_order_relaxed);
        uint64_t desired = (reinterpret_cast<uint64_t>(next) & kPointerMask) | ((head & ~kPointerMask) + kTagUnit);
        if (m_free.compare_exchange_weak(head, desired, std::memory_order_acquire, std::memory_order_acquire))
            return reinterpret_cast<unsigned char*>(node) + kHeader;
    }
}

void EventPool::deallocate(void* element)
{
    if (element == nullptr)
        return;
    auto* node = reinterpret_cast<tNode*>(static_cast<unsigned char*>(element) - kHeader);
    pushChain(node, node);
}

} // namespace QZ::AB
