// The audio data of the Zeruz component: the two inputs and outputs and the
// kernel by value.
#pragma once

#include "dsp/src/VaneZeruz_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class ZeruzAudioData : public DSPWrappingAudioData<QZ::DSP::VaneZeruz, 2, 2> {
};

} // namespace QZ::VANE::COMP
