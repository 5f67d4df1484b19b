// The audio data of the "DidavuRiredud": two inputs and outputs, the
// psychedelic delay kernel by value and the audio unit's address for taps.
#pragma once

#include "dsp/src/DidavuRiredud_DSP.h"
#include "src/components/Framework/TapTempoAU_COMP.h"

namespace QZ::VANE::COMP {

class DidavuRiredudAU;

class DidavuRiredudAudioData : public TapTempoAudioData<QZ::DSP::DidavuRiredud, DidavuRiredudAU> {
};

} // namespace QZ::VANE::COMP
