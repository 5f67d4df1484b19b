// The Pitch Pedal's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/Dizuva2_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class DizuvaAudioData : public DSPWrappingAudioData<QZ::DSP::Dizuva2, 2, 2> {};

} // namespace QZ::VANE::COMP
