// The audio data of the Bassman component: the two inputs and outputs and the
// kernel by value.
#pragma once

#include "dsp/src/VaneBassman_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class BassmanAudioData : public DSPWrappingAudioData<QZ::DSP::VaneBassman, 2, 2> {
};

} // namespace QZ::VANE::COMP
