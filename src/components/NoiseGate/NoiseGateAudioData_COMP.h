// The noise gate's audio state: two inputs, two outputs, the kernel and the
// threshold as last set or read back.
#pragma once

#include "dsp/src/NoiseGate_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class NoiseGateAudioData : public DSPWrappingAudioData<QZ::DSP::NoiseGate, 2, 2> {
public:
    // Sets the kernel's threshold and keeps x.
    void setThreshold(float x);
    // The kept threshold; after learning the learned one, read from the
    // kernel once (which clears its threshold-changed flag).
    float getThreshold();
    // The "Gate" read-out: how far the gate is closed.
    float getGateLamp() const { return m_aKernel.displayGateLamp(); }

private:
    float m_fThreshold = 0.5f; // normalised
};

} // namespace QZ::VANE::COMP
