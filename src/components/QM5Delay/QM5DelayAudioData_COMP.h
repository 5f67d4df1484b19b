// The audio data of the "Delay": two inputs and outputs, the four-tap delay
// kernel by value and the audio unit's address for taps.
#pragma once

#include "dsp/src/QuadDelay_DSP.h"
#include "src/components/Framework/TapTempoAU_COMP.h"

namespace QZ::VANE::COMP {

class QM5DelayAU;

class QM5DelayAudioData : public TapTempoAudioData<QZ::DSP::QuadDelay, QM5DelayAU> {
};

} // namespace QZ::VANE::COMP
