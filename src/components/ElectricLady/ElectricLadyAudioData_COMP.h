// The Electric Lady flanger's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/ViveziRerereda_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class ElectricLadyAudioData : public DSPWrappingAudioData<QZ::DSP::ViveziRerereda, 2, 2> {};

} // namespace QZ::VANE::COMP
