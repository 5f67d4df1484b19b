// The audio data of the MeZone: the two inputs and outputs and the kernel
// by value.
#pragma once

#include "dsp/src/Zone_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class MeZoneAudioData : public DSPWrappingAudioData<QZ::DSP::Zone, 2, 2> {
};

} // namespace QZ::VANE::COMP
