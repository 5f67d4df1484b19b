// Two held peaks for a panel's pair of meters: the audio thread raises them
// by each block's own peaks, the panel's timer takes each one (reads and
// resets it). Plain floats, so the audio data that holds them stays
// byte-copyable; every access goes through an atomic view.
//
// A block forms its peaks from its own samples and raises the held ones at
// its end, so a peak the panel takes while a block runs stays taken: the
// block holds only what it adds.
#pragma once

#include <atomic>

namespace QZ::VANE::COMP {

struct HeldPeaks {
    // Audio thread, at a block's end: each held peak becomes the larger of
    // itself and the block's (as std::max(held, peak) would choose).
    void raise(float peak0, float peak1)
    {
        raiseOne(0, peak0);
        raiseOne(1, peak1);
    }
    // Any thread: the held peak, reset to 0.
    float take(int channel) { return std::atomic_ref<float>(m_fPeak[channel]).exchange(0.0f, std::memory_order_relaxed); }

    float m_fPeak[2] = {0.0f, 0.0f};

private:
    void raiseOne(int channel, float peak)
    {
        std::atomic_ref<float> held(m_fPeak[channel]);
        float current = held.load(std::memory_order_relaxed);
        // Retries only when a take lands between the load and the store.
        while (current < peak && !held.compare_exchange_weak(current, peak, std::memory_order_relaxed)) {
        }
    }
};

} // namespace QZ::VANE::COMP
