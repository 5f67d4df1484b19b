// The audio data of the Treble Booster: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/VaneTrebleBooster_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TrebleBoosterAudioData : public DSPWrappingAudioData<QZ::DSP::VaneTrebleBooster, 2, 2> {
};

} // namespace QZ::VANE::COMP
