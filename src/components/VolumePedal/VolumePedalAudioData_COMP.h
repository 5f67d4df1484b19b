// The volume pedal's audio state: two inputs, two outputs and the kernel.
#pragma once

#include "dsp/src/SmoothVolume_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class VolumePedalAudioData : public DSPWrappingAudioData<QZ::DSP::SmoothVolume, 2, 2> {};

} // namespace QZ::VANE::COMP
