// The limiter's audio state: two inputs, two outputs and the kernel.
#pragma once

#include "dsp/src/VaneLimiter_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class LimiterAudioData : public DSPWrappingAudioData<QZ::DSP::VaneLimiter, 2, 2> {
public:
    // The "Lamp" read-out: 1 while the kernel limits.
    float getLamp() const { return m_aKernel.displayLimitingLamp(); }
};

} // namespace QZ::VANE::COMP
