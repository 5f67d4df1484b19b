// The audio data of the Demon: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/Demon_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class DemonAudioData : public DSPWrappingAudioData<QZ::DSP::Demon, 2, 2> {
};

} // namespace QZ::VANE::COMP
