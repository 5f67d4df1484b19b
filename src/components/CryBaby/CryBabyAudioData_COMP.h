// The Cry Wah's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/VaneBaby_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class CryBabyAudioData : public DSPWrappingAudioData<QZ::DSP::VaneBaby, 2, 2> {};

} // namespace QZ::VANE::COMP
