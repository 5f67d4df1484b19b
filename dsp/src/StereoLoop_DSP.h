// The per-frame loop of the stereo kernels that process two channels frame
// by frame: nothing for fewer than one frame, silence while the kernel has no
// sample rate yet, otherwise step(inL, inR, outL, outR) for every frame.
#pragma once

namespace QZ::DSP {

class StereoLoop {
public:
    // Returns whether the step ran (the kernel then publishes what it shows).
    template <class Step>
    static bool run(const float* const* in, float** out, int frames, bool ready, Step&& step)
    {
        if (frames < 1)
            return false;
        if (!ready) {
            for (int i = 0; i < frames; ++i)
                out[0][i] = out[1][i] = 0.0f;
            return false;
        }
        for (int i = 0; i < frames; ++i)
            step(in[0][i], in[1][i], out[0][i], out[1][i]);
        return true;
    }
};

} // namespace QZ::DSP
