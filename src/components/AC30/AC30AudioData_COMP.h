// The audio data of the AC30 component: the two inputs and outputs and the
// kernel by value.
#pragma once

#include "dsp/src/VaneAC30_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class AC30AudioData : public DSPWrappingAudioData<QZ::DSP::VaneAC30, 2, 2> {
};

} // namespace QZ::VANE::COMP
