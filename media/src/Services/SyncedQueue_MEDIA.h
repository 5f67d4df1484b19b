// A first-in first-out queue guarded by its own lock, through which the
// audio thread and a worker hand items to each other. The items live in a
// ring whose size is set beforehand (reserve, off the audio thread), so
// appending and removing never allocate; an append to a full ring is
// refused (false) unless the caller may let it grow.
#pragma once

#include "gp/src/Common/CriticalSection_GP.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace QZ::MEDIA {

template <typename T>
class SyncedQueue {
public:
    SyncedQueue() { m_lock.init(); }
    ~SyncedQueue() { m_lock.deInit(); }
    SyncedQueue(const SyncedQueue&) = delete;
    SyncedQueue& operator=(const SyncedQueue&) = delete;

    // Room for at least capacity items; the contents stay.
    void reserve(uint32_t capacity)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        grow(capacity);
    }

    bool append(const T& item, bool mayGrow = false)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        if (m_count == m_ring.size()) {
            if (!mayGrow)
                return false;
            grow(m_ring.empty() ? 8 : uint32_t(m_ring.size()) * 2);
        }
        m_ring[(m_head + m_count) % m_ring.size()] = item;
        ++m_count;
        return true;
    }

    // The front item without removing it; false when empty.
    bool front(T& item) const
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        if (m_count == 0)
            return false;
        item = m_ring[m_head];
        return true;
    }

    // Takes and removes the front item; false when empty.
    bool takeFront(T& item)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        if (m_count == 0)
            return false;
        item = m_ring[m_head];
        popLocked();
        return true;
    }

    void removeFront()
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        if (m_count != 0)
            popLocked();
    }

    uint32_t size() const
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        return m_count;
    }
    bool empty() const { return size() == 0; }

    // Runs f() under the queue's lock (an append that must agree with state
    // checked at the same moment).
    template <typename F>
    auto locked(F f)
    {
        QZ::GP::CriticalSectionLocker lock(m_lock);
        return f();
    }

private:
    void popLocked()
    {
        m_head = (m_head + 1) % uint32_t(m_ring.size());
        --m_count;
    }

    void grow(uint32_t capacity)
    {
        if (capacity <= m_ring.size())
            return;
        std::vector<T> ring(capacity);
        for (uint32_t i = 0; i < m_count; ++i)
            ring[i] = m_ring[(m_head + i) % m_ring.size()];
        m_ring.swap(ring);
        m_head = 0;
    }

    std::vector<T> m_ring;
    uint32_t m_head = 0;
    uint32_t m_count = 0;
    mutable QZ::GP::CriticalSection m_lock;
};

} // namespace QZ::MEDIA
