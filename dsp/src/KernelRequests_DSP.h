// The hand-over of work that touches a kernel's running state.
//
// Setters run on other threads while the audio thread processes. A setting
// that is one 32-bit value goes over as a relaxed atomic store (storeRelaxed)
// that the audio thread reads with loadRelaxed. Work that changes several
// values the audio thread itself keeps changing (a reset on resume, the start
// of a learn run) is not done by the setter: it posts a request bit, and the
// audio thread takes all posted bits at its next control tick or at the
// start of its next block, whichever comes first, and does the work there,
// whole. (A new rate goes over the same way as a StagedValue<KernelRate>.) A
// resume that the rack makes at the start of a fade-in therefore acts on the
// very block that fades in. Requests that undo each other (resume and
// suspend, "set threshold" and "learn") cancel the other bit when posted, so
// the latest one wins however the two threads interleave.
//
// Plain data: a kernel embeds the word by value, and a byte copy of the
// kernel carries its pending requests along.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::DSP {

template <class T>
inline T loadRelaxed(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
inline void storeRelaxed(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

class KernelRequests {
public:
    // Setter side: sets bits and clears cancels in one step; release order, so
    // the tick that takes the bits sees every value stored before.
    void post(uint32_t bits, uint32_t cancels = 0)
    {
        std::atomic_ref<uint32_t> word(m_uBits);
        uint32_t old = word.load(std::memory_order_relaxed);
        while (!word.compare_exchange_weak(old, (old & ~cancels) | bits, std::memory_order_release,
                                           std::memory_order_relaxed)) {
        }
    }

    bool isPending(uint32_t bits) const
    {
        return (std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_uBits)).load(std::memory_order_acquire) & bits) != 0;
    }

    // Audio side: every posted bit, cleared.
    uint32_t take()
    {
        std::atomic_ref<uint32_t> word(m_uBits);
        if (word.load(std::memory_order_relaxed) == 0)
            return 0;
        return word.exchange(0, std::memory_order_acquire);
    }

    // Only while no other thread can post (construction, init).
    void clear() { m_uBits = 0; }

private:
    uint32_t m_uBits = 0;
};

// A new sample rate with its control period, as updateRateDependantValues
// hands it to the audio thread through a StagedValue<KernelRate>; the audio
// thread rebuilds what depends on them when it takes it.
struct KernelRate {
    float sampleRate = 0.0f;
    int32_t controlPeriod = 0;
};

} // namespace QZ::DSP
