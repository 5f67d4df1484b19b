// A first-in first-out ring of fixed room between one producing and one
// consuming thread, without locks: each side owns one index and publishes it
// with a release store. Neither side allocates or waits; a push to a full
// ring and a pop from an empty one are refused. Several threads may share a
// side when a lock of their own orders them. Set the room with reserve
// before the threads start.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>

namespace QZ::MEDIA {

template <typename T>
class SpscRing {
public:
    SpscRing() = default;
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Room for at least capacity items (a power of two); the ring empties.
    // Neither side may run meanwhile.
    void reserve(uint32_t capacity)
    {
        const uint32_t room = std::bit_ceil(capacity < 2 ? 2u : capacity);
        if (room != m_room) {
            m_items = std::make_unique<T[]>(room);
            m_room = room;
        }
        m_head.store(0, std::memory_order_relaxed);
        m_tail.store(0, std::memory_order_relaxed);
    }

    // Producer.
    bool push(const T& item)
    {
        const uint32_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == m_room)
            return false;
        m_items[tail & (m_room - 1)] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer.
    bool pop(T& item)
    {
        const uint32_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        item = m_items[head & (m_room - 1)];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item without taking it.
    bool front(T& item) const
    {
        const uint32_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        item = m_items[head & (m_room - 1)];
        return true;
    }

    // Exact on either side's thread when the other side is idle; a snapshot
    // otherwise.
    uint32_t size() const
    {
        const uint32_t head = m_head.load(std::memory_order_acquire);
        return m_tail.load(std::memory_order_acquire) - head;
    }
    bool empty() const { return size() == 0; }
    uint32_t room() const { return m_room; }

private:
    std::unique_ptr<T[]> m_items;
    uint32_t m_room = 0;
    std::atomic<uint32_t> m_head{0}; // consumer's
    std::atomic<uint32_t> m_tail{0}; // producer's
};

} // namespace QZ::MEDIA
