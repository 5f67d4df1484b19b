#pragma once

#include "dsp/src/Sanitize_DSP.h"

namespace QZ::DSP {

// A stereo input read in stretches of up to c_iFrames frames, each sanitized
// into local buffers four samples at a time: a kernel's frame loop then reads
// plain samples instead of sanitizing two per frame. A null channel reads as
// silence.
class SanitizedStereo {
public:
    static constexpr int c_iFrames = 64;

    // Frames [start, start + n) of in, n <= c_iFrames.
    void load(const float* const* in, int start, int n)
    {
        Sanitize::block(in[0] != nullptr ? in[0] + start : nullptr, m_fLeft, n);
        Sanitize::block(in[1] != nullptr ? in[1] + start : nullptr, m_fRight, n);
    }
    const float* left() const { return m_fLeft; }
    const float* right() const { return m_fRight; }

    // Runs stretch(start, n) over frames [first, frames) of a buffer, in
    // stretches of up to c_iFrames, each loaded first.
    template <class Stretch>
    void forStretches(const float* const* in, int first, int frames, Stretch&& stretch)
    {
        // The stretches of eachStretch, written out: the tube kernels flatten
        // this loop into theirs, and a closure there costs GCC's sanitizer
        // builds of those files minutes.
        for (int start = first; start < frames; start += c_iFrames) {
            const int n = frames - start < c_iFrames ? frames - start : c_iFrames;
            load(in, start, n);
            stretch(start, n);
        }
    }

    // each(start, n) over frames [first, frames) in stretches of up to
    // c_iFrames.
    template <class Each>
    static void eachStretch(int first, int frames, Each&& each)
    {
        for (int start = first; start < frames; start += c_iFrames)
            each(start, frames - start < c_iFrames ? frames - start : c_iFrames);
    }

private:
    alignas(16) float m_fLeft[c_iFrames];
    alignas(16) float m_fRight[c_iFrames];
};

} // namespace QZ::DSP
