// The octave divider's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/VaneOctaver_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class VodovivAudioData : public DSPWrappingAudioData<QZ::DSP::VaneOctaver, 2, 2> {};

} // namespace QZ::VANE::COMP
