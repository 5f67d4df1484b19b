// The Rotator's audio data: the frame's buffers and the kernel, delay lines
// included (the whole state moves with every copy the rack makes).
#pragma once

#include "dsp/src/Rotator_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class RotatorAudioData : public DSPWrappingAudioData<QZ::DSP::Rotator, 2, 2> {};

} // namespace QZ::VANE::COMP
