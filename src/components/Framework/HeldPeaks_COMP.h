// Two held peaks for a panel's pair of meters: the audio thread raises them
// once per block, the panel's timer takes each one (reads and resets it).
// Plain floats, so the audio data that holds them stays byte-copyable.
#pragma once

#include <atomic>

namespace QZ::VANE::COMP {

struct HeldPeaks {
    // Audio thread: the peaks as held, to be raised over a block ...
    float held(int channel) const { return m_fPeak[channel]; }
    // ... and stored back at its end.
    void store(float peak0, float peak1)
    {
        std::atomic_ref<float>(m_fPeak[0]).store(peak0, std::memory_order_relaxed);
        std::atomic_ref<float>(m_fPeak[1]).store(peak1, std::memory_order_relaxed);
    }
    // Any thread: the held peak, reset to 0.
    float take(int channel) { return std::atomic_ref<float>(m_fPeak[channel]).exchange(0.0f, std::memory_order_relaxed); }

    float m_fPeak[2] = {0.0f, 0.0f};
};

} // namespace QZ::VANE::COMP
