// Settings handed from setter threads to a kernel's audio thread, taken up
// whole at the audio thread's next control tick:
//   - knob values (normalised 0..1, a switch as 0 or 1), each one relaxed
//     32-bit store, and the mask of knobs changed since the last tick;
//   - the sample rate with its control period, staged as one value (the
//     latest wins);
//   - a resume request.
//
//   setters (any thread):  set(knob, v), stageRates(fs, P), stageResume()
//   control tick (audio):  takeRates(r), takeChanged(), takeResume()
//
// Plain data (every shared word is accessed through std::atomic_ref), so a
// kernel embeds it by value and the rack may copy it byte for byte.
#pragma once

#include "dsp/src/StagedValue_DSP.h"

#include <atomic>
#include <cstdint>

namespace QZ::DSP {

struct tRateSetting {
    float fSampleRate = 0.0f;
    int32_t iControlPeriod = 0;
};

class KnobHandOver {
public:
    static constexpr int c_iKnobs = 32;
    static constexpr uint32_t c_uAllKnobs = 0xFFFFFFFFu;

    // Knobs 0, nothing changed, staged or requested; only while no other
    // thread uses the object.
    void clear()
    {
        for (float& k : m_fKnob)
            k = 0.0f;
        m_uChanged = 0;
        m_bResume = false;
        m_aRates.clear();
    }

    // Setter side.
    void set(int knob, float value)
    {
        std::atomic_ref<float>(m_fKnob[knob]).store(value, std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(m_uChanged).fetch_or(1u << knob, std::memory_order_release);
    }
    void stageRates(float sampleRate, int32_t controlPeriod) { m_aRates.post({sampleRate, controlPeriod}); }
    void stageResume() { std::atomic_ref<bool>(m_bResume).store(true, std::memory_order_release); }

    // The value a knob has after clear (no change is marked).
    void preset(int knob, float value) { m_fKnob[knob] = value; }
    float value(int knob) const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_fKnob[knob])).load(std::memory_order_relaxed);
    }
    bool ratesPending() const { return m_aRates.isPosted(); }

    // Audio side, at a control tick: each takes what waits and clears it.
    bool takeRates(tRateSetting& rates) { return m_aRates.take(rates); }
    uint32_t takeChanged() { return std::atomic_ref<uint32_t>(m_uChanged).exchange(0, std::memory_order_acquire); }
    bool takeResume() { return std::atomic_ref<bool>(m_bResume).exchange(false, std::memory_order_acquire); }

    static bool isChanged(uint32_t mask, int knob) { return (mask & (1u << knob)) != 0; }

private:
    float m_fKnob[c_iKnobs] = {};
    uint32_t m_uChanged = 0;
    bool m_bResume = false;
    StagedValue<tRateSetting> m_aRates;
};

} // namespace QZ::DSP
