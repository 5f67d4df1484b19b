// The audio data of the Zedo800 component: the two inputs and outputs and the
// kernel by value.
#pragma once

#include "dsp/src/VaneJCM_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class Zedo800AudioData : public DSPWrappingAudioData<QZ::DSP::VaneJCM, 2, 2> {
};

} // namespace QZ::VANE::COMP
