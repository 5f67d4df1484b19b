// The audio data of the "Spring Reverb": two inputs and outputs and the
// stereo spring kernel by value.
#pragma once

#include "dsp/src/SpringReverbStereo_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class SpringReverbAudioData
    : public DSPWrappingAudioData<QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb, 2, 2> {
};

} // namespace QZ::VANE::COMP
