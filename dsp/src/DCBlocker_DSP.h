// A one-pole high-pass at 5 Hz that takes a steady or slowly pumping offset
// out of a kernel's output (an amplifier whose stages rest off zero), so a
// chain without a cabinet behind the amplifier does not thump. After
// `restart` the first sample is taken as the level to hold: the output
// starts at 0 without a step from wherever the stage rests. Plain data.
#pragma once

#include "dsp/src/OnePole_DSP.h"

namespace QZ::DSP {

class DCBlocker {
public:
    static constexpr float c_fCornerHz = 5.0f;

    void setSampleRate(float sampleRate)
    {
        m_fCoeff = sampleRate > 0.0f ? OnePole::coeff(c_fCornerHz, OnePole::cornerFactor(1.0f / sampleRate)) : 0.0f;
    }

    void restart() { m_bHolding = false; }

    float process(float x)
    {
        if (!m_bHolding) {
            m_fState = x;
            m_bHolding = true;
        }
        return OnePole::highPass(m_fState, x, m_fCoeff);
    }

    float coeff() const { return m_fCoeff; }

private:
    float m_fCoeff = 0.0f;
    float m_fState = 0.0f;
    bool m_bHolding = false;
};

} // namespace QZ::DSP
