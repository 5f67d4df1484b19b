// The Wahwah Pedal's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/WahWah_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class WahAudioData : public DSPWrappingAudioData<QZ::DSP::WahWah, 2, 2> {};

} // namespace QZ::VANE::COMP
