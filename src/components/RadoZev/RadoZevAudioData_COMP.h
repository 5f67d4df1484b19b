// The audio data of the Rado Zev: the two inputs and outputs and the kernel
// by value (its ensemble's delay memory belongs to the audio unit).
#pragma once

#include "dsp/src/RadoZev_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class RadoZevAudioData : public DSPWrappingAudioData<QZ::DSP::RadoZev, 2, 2> {
};

} // namespace QZ::VANE::COMP
