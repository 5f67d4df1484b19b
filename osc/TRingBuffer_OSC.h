// A lock-free ring for exactly one producing and one consuming thread. Its
// slots are made once at construction by copying a prototype; one slot
// always stays free, so a ring of n slots holds n - 1 items. Each side
// writes only its own index, and only after the slot is complete.
#pragma once

#include "gp/src/Common/AtomicCounter_GP.h"

#include <cstdint>
#include <vector>

template <class T> class TRingBuffer {
public:
    // Slots: capacity rounded up to a power of two.
    TRingBuffer(unsigned long capacity, const T& prototype)
        : m_items(roundUp(capacity), prototype), m_uMask(uint32_t(m_items.size() - 1))
    {
    }
    TRingBuffer(const TRingBuffer&) = delete;
    TRingBuffer& operator=(const TRingBuffer&) = delete;

    uint32_t getSlotCount() const { return m_uMask + 1; }
    uint32_t getFreeSlots() const { return uint32_t(m_read.get() - m_write.get() - 1) & m_uMask; }
    bool hasItems() const { return m_read.get() != m_write.get(); }

    // Producer: the slot to fill (only while a slot is free), then publish it.
    T& writeSlot() { return m_items[uint32_t(m_write.get())]; }
    void commitWrite() { m_write.exchange(int32_t((uint32_t(m_write.get()) + 1) & m_uMask)); }
    // Producer: fills the next slot with item; false when the ring is full.
    bool put(const T& item)
    {
        if (getFreeSlots() == 0)
            return false;
        writeSlot() = item;
        commitWrite();
        return true;
    }

    // Consumer: the oldest item (only while hasItems()), then free it.
    T& readSlot() { return m_items[uint32_t(m_read.get())]; }
    void commitRead() { m_read.exchange(int32_t((uint32_t(m_read.get()) + 1) & m_uMask)); }
    bool take(T& item)
    {
        if (!hasItems())
            return false;
        item = readSlot();
        commitRead();
        return true;
    }

    // Discards everything waiting; neither side may be active.
    void reset()
    {
        m_write.set(0);
        m_read.set(0);
    }

private:
    static size_t roundUp(unsigned long capacity)
    {
        size_t slots = 1;
        while (slots < capacity)
            slots <<= 1;
        return slots < 2 ? 2 : slots;
    }

    std::vector<T> m_items;
    uint32_t m_uMask;
    QZ::GP::AtomicCounter m_read;
    QZ::GP::AtomicCounter m_write;
};
