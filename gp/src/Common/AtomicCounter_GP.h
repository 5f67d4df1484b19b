// A signed 32-bit counter that its owners change only with atomic
// read-modify-write operations: reference counts, ring indices, slot
// numbers of deletion queues.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::GP {

class AtomicCounter {
public:
    AtomicCounter() : m_value(0) {}
    explicit AtomicCounter(int32_t value) : m_value(value) {}
    AtomicCounter(const AtomicCounter&) = delete;
    AtomicCounter& operator=(const AtomicCounter&) = delete;

    int32_t get() const { return m_value.load(std::memory_order_acquire); }
    void set(int32_t value) { m_value.store(value, std::memory_order_release); }

    // Adds delta and returns the value before the addition; wraps like the
    // machine's 32-bit add.
    int32_t fetchAndAdd(int32_t delta)
    {
        return static_cast<int32_t>(m_value.fetch_add(delta, std::memory_order_acq_rel));
    }
    // Stores value and returns the value before.
    int32_t exchange(int32_t value) { return m_value.exchange(value, std::memory_order_acq_rel); }
    // Stores desired when the value equals expected; true when it did.
    bool compareAndSwap(int32_t expected, int32_t desired)
    {
        return m_value.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
    }

    // The new value, wrapping like the machine's add (computed unsigned:
    // a signed overflow at the limits would be undefined).
    int32_t increment() { return int32_t(uint32_t(fetchAndAdd(1)) + 1u); }
    int32_t decrement() { return int32_t(uint32_t(fetchAndAdd(-1)) - 1u); }

private:
    std::atomic<int32_t> m_value;
};

} // namespace QZ::GP
