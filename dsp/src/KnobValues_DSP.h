// Values that parameter setters write on any thread and the audio thread
// takes up at its next control tick, together with a mask of what changed.
//
//   setters (any thread):   set(index, value, changeBits)
//   control tick (audio):   takeChanges(), then get(index)
//
// Each value is one 32-bit word stored with a relaxed atomic; the change bits
// follow with a release fetch_or, and the tick takes them with an acquire
// exchange, so a tick that sees a bit reads the value written before it (or a
// later one, whose bit the next tick sees again). The tick works from the
// values it reads, never from the order in which setters ran, so the end
// state is the same whichever thread wrote last.
//
// Plain data (the words are reached through std::atomic_ref): embedded by
// value in a kernel and copied byte for byte with it.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::DSP {

template <int N>
class KnobValues {
public:
    // Every value 0, nothing changed.
    void clear()
    {
        for (float& v : m_fValue)
            v = 0.0f;
        m_uChanged = 0;
    }

    // Setter side.
    void set(int index, float value, uint32_t changeBits)
    {
        std::atomic_ref<float>(m_fValue[index]).store(value, std::memory_order_relaxed);
        markChanged(changeBits);
    }
    void markChanged(uint32_t changeBits)
    {
        std::atomic_ref<uint32_t>(m_uChanged).fetch_or(changeBits, std::memory_order_release);
    }

    // Any thread.
    float get(int index) const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_fValue[index])).load(std::memory_order_relaxed);
    }

    // Audio side: the bits raised since the last call, cleared.
    uint32_t takeChanges()
    {
        std::atomic_ref<uint32_t> changed(m_uChanged);
        if (changed.load(std::memory_order_relaxed) == 0)
            return 0;
        return changed.exchange(0, std::memory_order_acquire);
    }

private:
    alignas(16) float m_fValue[N] = {};
    uint32_t m_uChanged = 0;
};

} // namespace QZ::DSP
