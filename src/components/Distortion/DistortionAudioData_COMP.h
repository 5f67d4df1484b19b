// The audio data of the Distortion: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/Distortion_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class DistortionAudioData : public DSPWrappingAudioData<QZ::DSP::Distortion, 2, 2> {
};

} // namespace QZ::VANE::COMP
