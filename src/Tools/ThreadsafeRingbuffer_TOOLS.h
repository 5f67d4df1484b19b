// A bounded ring of N slots that any number of threads fill and one thread
// empties, without a lock and without allocating: the audio thread may post
// into it, and the thread that compiles the rack drains the components whose
// deletion was put off.
//
// Each slot carries a sequence number. A producer reserves the slot at the
// write position by advancing that position with one compare-and-swap, then
// stores its value and publishes the slot by moving the slot's sequence on.
// The consumer takes the slot at the read position only once it is
// published, so a slot that is reserved but not yet written is never read.
// A full ring refuses the value (tryPush answers false): it never overwrites
// an entry that still waits.
//
// Positions are unsigned 32-bit counters that wrap; N divides 2^32, so the
// slot sequence stays continuous across the wrap.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace QZ::VANE::TOOLS {

template <class T, uint32_t N>
class ThreadsafeRingbuffer {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the ring's size is a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "slots are copied while other threads run");

public:
    static constexpr uint32_t kCapacity = N;

    // startPosition is where both counters begin (0 in use; tests start near
    // the wrap).
    explicit ThreadsafeRingbuffer(uint32_t startPosition = 0)
        : m_uWrite(startPosition)
        , m_uRead(startPosition)
    {
        for (uint32_t i = 0; i < N; ++i)
            m_aSlots[(startPosition + i) & kMask].m_uSequence.store(startPosition + i, std::memory_order_relaxed);
    }
    virtual ~ThreadsafeRingbuffer() = default;
    ThreadsafeRingbuffer(const ThreadsafeRingbuffer&) = delete;
    ThreadsafeRingbuffer& operator=(const ThreadsafeRingbuffer&) = delete;

    // Any thread. False when all N slots wait to be taken.
    bool tryPush(const T& value)
    {
        uint32_t position = m_uWrite.load(std::memory_order_relaxed);
        for (;;) {
            tSlot& slot = m_aSlots[position & kMask];
            const uint32_t sequence = slot.m_uSequence.load(std::memory_order_acquire);
            const int32_t lead = static_cast<int32_t>(sequence - position);
            if (lead == 0) {
                if (m_uWrite.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    slot.m_aValue = value;
                    slot.m_uSequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lead < 0) {
                return false; // the slot still holds an entry from the previous round
            } else {
                position = m_uWrite.load(std::memory_order_relaxed);
            }
        }
    }

    // The consuming thread only (callers serialise consumers). False when
    // nothing is published at the read position.
    bool tryPop(T& value)
    {
        tSlot& slot = m_aSlots[m_uRead & kMask];
        const uint32_t sequence = slot.m_uSequence.load(std::memory_order_acquire);
        if (sequence != m_uRead + 1)
            return false;
        value = slot.m_aValue;
        slot.m_uSequence.store(m_uRead + N, std::memory_order_release);
        ++m_uRead;
        return true;
    }

    uint32_t getWritePosition() const { return m_uWrite.load(std::memory_order_relaxed); }
    uint32_t getReadPosition() const { return m_uRead; }

private:
    static constexpr uint32_t kMask = N - 1;

    struct tSlot {
        std::atomic<uint32_t> m_uSequence{0};
        T m_aValue{};
    };

    tSlot m_aSlots[N];
    std::atomic<uint32_t> m_uWrite; // next position to reserve
    uint32_t m_uRead;               // next position to take; consumer only
};

} // namespace QZ::VANE::TOOLS
