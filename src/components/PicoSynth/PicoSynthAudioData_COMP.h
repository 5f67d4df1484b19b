// The harmonic synthesizer's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/MicroSynth_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class PicoSynthAudioData : public DSPWrappingAudioData<QZ::DSP::MicroSynth, 2, 2> {};

} // namespace QZ::VANE::COMP
