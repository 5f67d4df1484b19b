// The ensemble's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/VaneEnsemble_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class EnsembleAudioData : public DSPWrappingAudioData<QZ::DSP::VaneEnsemble, 2, 2> {};

} // namespace QZ::VANE::COMP
