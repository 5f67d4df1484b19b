// The AutoFilter's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/AutoFilter_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class AutoFilterAudioData : public DSPWrappingAudioData<QZ::DSP::AutoFilter, 2, 2> {};

} // namespace QZ::VANE::COMP
