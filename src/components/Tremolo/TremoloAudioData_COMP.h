// The tremolo's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/VaneTremolo_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TremoloAudioData : public DSPWrappingAudioData<QZ::DSP::VaneTremolo, 2, 2> {};

} // namespace QZ::VANE::COMP
