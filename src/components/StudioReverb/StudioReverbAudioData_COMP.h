// The audio data of the "Studio Reverb": two inputs and outputs and the
// room reverb kernel by value.
#pragma once

#include "dsp/src/VaneFreeverb_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class StudioReverbAudioData : public DSPWrappingAudioData<QZ::DSP::VaneFreeverb, 2, 2> {
};

} // namespace QZ::VANE::COMP
