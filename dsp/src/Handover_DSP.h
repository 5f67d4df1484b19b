// Settings handed from setter threads to the audio thread.
//
// Parameter setters run on other threads while a kernel processes. Each
// setter stores its own 32-bit input with a relaxed atomic (put) and then
// posts a bit to the kernel's pending word with release order; at its next
// control tick (or block start) the audio thread takes the pending bits with
// acquire order and recomputes everything that depends on them from the
// inputs as they stand. Values derived from several inputs therefore change
// together, on the audio thread, and the result never depends on the order in
// which the inputs arrived.
//
// Values the audio thread publishes for display (lamps) go the other way with
// put and get.
//
// Plain fields are used on both sides (atomic_ref), so kernels stay plain
// data that the rack copies byte for byte.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::DSP {

class Handover {
public:
    template <class T>
    static void put(T& field, T value)
    {
        std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
    }

    template <class T>
    static T get(const T& field)
    {
        return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
    }

    // Setter side: stores the input, then posts its bits.
    template <class T>
    static void set(T& field, T value, uint32_t& pending, uint32_t bits)
    {
        put(field, value);
        post(pending, bits);
    }

    // Setter side, after the inputs are stored.
    static void post(uint32_t& pending, uint32_t bits)
    {
        std::atomic_ref<uint32_t>(pending).fetch_or(bits, std::memory_order_release);
    }

    // Audio side: the bits posted since the last take (0 when none), cleared.
    static uint32_t take(uint32_t& pending)
    {
        std::atomic_ref<uint32_t> word(pending);
        if (word.load(std::memory_order_relaxed) == 0)
            return 0;
        return word.exchange(0, std::memory_order_acquire);
    }
};

} // namespace QZ::DSP
