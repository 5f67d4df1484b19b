// The audio data of the Zedavedo: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/Zedavedo_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class ZedavedoAudioData : public DSPWrappingAudioData<QZ::DSP::Zedavedo, 2, 2> {
};

} // namespace QZ::VANE::COMP
