// The built-in reverb of the "Daruz Uvi" amplifier: two springs on the
// spring model, both driven by the sum of the two inputs, wet only (the
// owner mixes the dry signal).
//
// Use by an owner outside the rack (an amplifier kernel embeds it by value):
//   - keep a DelayMemory (or any storage that outlives every copy of the
//     kernel), and before each rate change reserve
//     storageFloatsFor(new rate) floats and hand them over with setStorage;
//   - write m_fSampleRate and m_iControlPeriod, then call
//     updateRateDependantValues (not while the kernel runs);
//   - call init once, then per control period onControlRate followed by the
//     frames of that period; resume and suspend with the owner's reverb.
#pragma once

#include "dsp/src/SpringModel_DSP.h"

namespace QZ::DSP::VANE_SPRINGREVERB_MONO {

class SpringReverb : public EffectKernel<SpringReverb, SpringModel<2>> {
public:
    using CombFilter = SpringCombFilter;

    // The input sum is held to +-10000 (a sum that is not a number reads as
    // -10000, infinities as the nearer limit).
    static float heldInput(float in1, float in2);

    // One frame: both outputs carry (spring 0 + spring 1) x wet.
    void processSample(float in1, float in2, float& out1, float& out2);
    void processBuffer(const float* const* in, float** out, int frames);
};

} // namespace QZ::DSP::VANE_SPRINGREVERB_MONO
