// The audio data of the "Shelf EQ": two inputs, two outputs and the
// shelving kernel by value.
#pragma once

#include "dsp/src/EQ_Shelf_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class EQ_ShelfAudioData : public DSPWrappingAudioData<QZ::DSP::EQ_Shelf, 2, 2> {
};

} // namespace QZ::VANE::COMP
