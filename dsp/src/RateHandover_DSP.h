// The sample rate and control period a kernel's owner sets, handed to the
// audio thread. updateRateDependantValues runs on the owner's thread while the
// kernel may be processing: it posts the pair here together with a pending
// bit, and the kernel takes them up whole at its next control tick, so the
// ramp timing and the rate-dependent coefficients change together on the
// audio thread.
#pragma once

#include "dsp/src/Handover_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class RateHandover {
public:
    // Owner side: stores the pair, then posts `bit` to the kernel's pending word.
    void post(float sampleRate, int32_t controlPeriod, uint32_t& pending, uint32_t bit)
    {
        Handover::put(m_fSampleRate, sampleRate);
        Handover::put(m_iControlPeriod, controlPeriod);
        Handover::post(pending, bit);
    }

    float sampleRate() const { return Handover::get(m_fSampleRate); }
    int32_t controlPeriod() const { return Handover::get(m_iControlPeriod); }
    // A rate and period the kernel can run with.
    bool isValid() const { return sampleRate() > 0.0f && controlPeriod() > 0; }

    void clear()
    {
        m_fSampleRate = 0.0f;
        m_iControlPeriod = 0;
    }

private:
    float m_fSampleRate = 0.0f;  // Hz
    int32_t m_iControlPeriod = 0; // samples
};

} // namespace QZ::DSP
