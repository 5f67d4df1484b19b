// The audio data of the Big Fuzz Psi: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/BigFuzzPsi_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class BigFuzzPsiAudioData : public DSPWrappingAudioData<QZ::DSP::BigFuzzPsi, 2, 2> {
};

} // namespace QZ::VANE::COMP
