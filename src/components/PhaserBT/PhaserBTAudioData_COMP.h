// The phaser's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/VanePhaserBT_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class PhaserBTAudioData : public DSPWrappingAudioData<QZ::DSP::VanePhaserBT, 2, 2> {};

} // namespace QZ::VANE::COMP
