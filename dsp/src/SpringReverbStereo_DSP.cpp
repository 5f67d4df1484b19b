/*
 * Runs each side of a stereo signal through its own pair of springs and crossfades between input
 * and springs.
 */
#include "dsp/src/SpringReverbStereo_DSP.h"

#include "dsp/src/Sanitize_DSP.h"

namespace QZ::DSP::VANE_SPRINGREVERB_STEREO {

void SpringReverb::processSample(float in1, float in2, float& out1, float& out2)
{
    alignas(16) float springs[4];
    runFrame(Vec4(in1, in1, in2, in2)).store(springs);
    const float wet = wetGain();
    // With in1 = 1, a spring sum of 0.5 and wet = 0.25 this gives 1 + (0.5 - 1) x 0.25 = 0.875.
    out1 = in1 + (springs[0] + springs[1] - in1) * wet;
    out2 = in2 + (springs[2] + springs[3] - in2) * wet;
}

void SpringReverb::processBuffer(const float* const* in, float** out, int frames)
{
    beginBlock(frames);
    for (int i = 0; i < frames; ++i)
        processSample(Sanitize::sample(in[0][i]), Sanitize::sample(in[1][i]), out[0][i], out[1][i]);
}

} // namespace QZ::DSP::VANE_SPRINGREVERB_STEREO
