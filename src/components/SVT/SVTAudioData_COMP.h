// The audio data of the DadiZO: the two inputs and outputs and the kernel by
// value.
#pragma once

#include "dsp/src/VaneSVT_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class SVTAudioData : public DSPWrappingAudioData<QZ::DSP::VaneSVT, 2, 2> {
};

} // namespace QZ::VANE::COMP
