// The stomp compressor's audio state: two inputs, two outputs and the kernel.
#pragma once

#include "dsp/src/CompressorPedal_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class CompPedalAudioData : public DSPWrappingAudioData<QZ::DSP::CompressorPedal, 2, 2> {
public:
    // The kernel's output gain factor 1 - c, for the meter.
    float getGainLevel() const { return 1.0f - m_aKernel.getGainState(); }
};

} // namespace QZ::VANE::COMP
