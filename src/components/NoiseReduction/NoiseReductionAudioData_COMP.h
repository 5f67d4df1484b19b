// The noise reduction's audio state: two inputs, two outputs and the kernel.
// The threshold lives in the kernel alone: while it learns, the value read
// back rises with it.
#pragma once

#include "dsp/src/NoiseReduction_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class NoiseReductionAudioData : public DSPWrappingAudioData<QZ::DSP::NoiseReduction, 2, 2> {
public:
    // Ignored by the kernel while it learns.
    void setThreshold(float x) { m_aKernel.setParamThreshold(x); }
    // The kernel's threshold (clears its threshold-changed flag).
    float getThreshold() { return m_aKernel.getParamThreshold(); }
    // The "Gate" read-out: 0 open, 1 closed.
    float getGate() const { return m_aKernel.getGain(); }
};

} // namespace QZ::VANE::COMP
