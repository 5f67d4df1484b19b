// The audio data of the Fuzz Ace: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/FuzzAce_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class FuzzAceAudioData : public DSPWrappingAudioData<QZ::DSP::FuzzAce, 2, 2> {
};

} // namespace QZ::VANE::COMP
