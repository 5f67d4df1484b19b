// The audio data of the Gain Booster: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/GainBoost_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class GainBoosterAudioData : public DSPWrappingAudioData<QZ::DSP::GainBoost, 2, 2> {
};

} // namespace QZ::VANE::COMP
