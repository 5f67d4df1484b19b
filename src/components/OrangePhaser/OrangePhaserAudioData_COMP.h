// The Vizoda Rive phaser's audio data: the frame's buffers and the kernel.
#pragma once

#include "dsp/src/PhaserMXR_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class OrangePhaserAudioData : public DSPWrappingAudioData<QZ::DSP::PhaserMXR, 2, 2> {};

} // namespace QZ::VANE::COMP
