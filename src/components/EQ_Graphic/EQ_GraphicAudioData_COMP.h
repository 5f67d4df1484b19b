// The audio data of the "Graphic EQ": two inputs, two outputs and the
// graphic kernel by value.
#pragma once

#include "dsp/src/EQ_Graphic_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class EQ_GraphicAudioData : public DSPWrappingAudioData<QZ::DSP::EQ_Graphic, 2, 2> {
};

} // namespace QZ::VANE::COMP
