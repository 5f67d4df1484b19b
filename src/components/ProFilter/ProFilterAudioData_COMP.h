// The ProFilter's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/FourPoleFilter_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class ProFilterAudioData : public DSPWrappingAudioData<QZ::DSP::FourPoleFilter, 2, 2> {};

} // namespace QZ::VANE::COMP
