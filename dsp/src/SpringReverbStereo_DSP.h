// The signal processor of the "Spring Reverb" rack component: four springs
// on the spring model, springs 0 and 1 driven by the left input and springs
// 2 and 3 by the right one; each output mixes its input with its two
// springs by the wet gain.
#pragma once

#include "dsp/src/SpringModel_DSP.h"

namespace QZ::DSP::VANE_SPRINGREVERB_STEREO {

class SpringReverb : public EffectKernel<SpringReverb, SpringModel<4>> {
public:
    using CombFilter = SpringCombFilter;

    // One frame: out = in + (springs - in) x wet, per side.
    void processSample(float in1, float in2, float& out1, float& out2);
    // Both inputs of a frame are read before its outputs are written (in
    // place allowed); inputs that are not numbers read as 0.
    void processBuffer(const float* const* in, float** out, int frames);
};

} // namespace QZ::DSP::VANE_SPRINGREVERB_STEREO
