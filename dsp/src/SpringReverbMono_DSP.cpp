/*
 * Sums two inputs into one limited signal, runs it through the spring model and writes the scaled
 * sum of the first two lanes to both outputs.
 */
#include "dsp/src/SpringReverbMono_DSP.h"

namespace QZ::DSP::VANE_SPRINGREVERB_MONO {

float SpringReverb::heldInput(float in1, float in2)
{
    constexpr float kLimit = 10000.0f;
    const float s = in1 + in2;
    // The negated comparison also catches NaN, since a comparison with NaN is false.
    if (!(s > -kLimit))
        return -kLimit;
    return s < kLimit ? s : kLimit;
}

void SpringReverb::processSample(float in1, float in2, float& out1, float& out2)
{
    alignas(16) float springs[4];
    runFrame(Vec4(heldInput(in1, in2))).store(springs);
    out1 = out2 = (springs[0] + springs[1]) * wetGain();
}

void SpringReverb::processBuffer(const float* const* in, float** out, int frames)
{
    beginBlock(frames);
    for (int i = 0; i < frames; ++i)
        processSample(in[0][i], in[1][i], out[0][i], out[1][i]);
}

} // namespace QZ::DSP::VANE_SPRINGREVERB_MONO
