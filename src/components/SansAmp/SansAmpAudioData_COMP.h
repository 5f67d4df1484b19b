// The audio data of the TransAmp: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/SansAmp_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class SansAmpAudioData : public DSPWrappingAudioData<QZ::DSP::SansAmp, 2, 2> {
};

} // namespace QZ::VANE::COMP
