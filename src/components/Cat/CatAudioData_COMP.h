// The audio data of the Cat: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/Cat_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class CatAudioData : public DSPWrappingAudioData<QZ::DSP::Cat, 2, 2> {
};

} // namespace QZ::VANE::COMP
