// The tube compressor's audio state: two inputs, two outputs and the kernel.
#pragma once

#include "dsp/src/TubeCompressor_DSP.h"
#include "src/components/Framework/DSPWrappingAudioData_COMP.h"

namespace QZ::VANE::COMP {

class TubeCompressorAudioData : public DSPWrappingAudioData<QZ::DSP::TubeCompressor, 2, 2> {
public:
    // The kernel's gain reduction as a linear gain, 10^(reduction / 20): 1
    // without reduction, 0 below -120.4 dB.
    float getGainLevel() const;
};

} // namespace QZ::VANE::COMP
