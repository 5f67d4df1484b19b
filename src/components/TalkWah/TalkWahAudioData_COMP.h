// The Talk Wah's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/TalkWah_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TalkWahAudioData : public DSPWrappingAudioData<QZ::DSP::TalkWah, 2, 2> {};

} // namespace QZ::VANE::COMP
