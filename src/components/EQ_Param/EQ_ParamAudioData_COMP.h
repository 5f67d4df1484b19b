// The audio data of the "Param EQ": two inputs, two outputs and the
// parametric kernel by value.
#pragma once

#include "dsp/src/EQ_Param_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ParamAudioData : public DSPWrappingAudioData<QZ::DSP::EQ_Param, 2, 2> {
};

} // namespace QZ::VANE::COMP
