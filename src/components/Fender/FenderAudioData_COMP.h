// The audio data of the Daruz Uvi: the two inputs and outputs and the kernel
// by value (its reverb's springs lie in the audio unit's memory).
#pragma once

#include "dsp/src/VaneFender_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class FenderAudioData : public DSPWrappingAudioData<QZ::DSP::VaneFender, 2, 2> {
};

} // namespace QZ::VANE::COMP
