#pragma once

#include "dsp/src/SanitizedStereo_DSP.h"

namespace QZ::DSP {

// A stereo input read in stretches of up to c_iFrames frames, each sanitized
// into one local buffer of (left, right) pairs: a kernel that takes a frame's
// two samples as one vector then loads them at once (lanes 2 and 3 zero)
// instead of joining two loads. A null channel reads as silence.
class SanitizedPairs {
public:
    static constexpr int c_iFrames = SanitizedStereo::c_iFrames;

    // Frames [start, start + n) of in, n <= c_iFrames.
    void load(const float* const* in, int start, int n)
    {
        Sanitize::interleave(in[0] != nullptr ? in[0] + start : nullptr, in[1] != nullptr ? in[1] + start : nullptr,
                             m_fPairs, n);
    }
    // Frame i's pair: pairs()[2 i] left, pairs()[2 i + 1] right.
    const float* pairs() const { return m_fPairs; }
    // Frame i's pair as (left, right, 0, 0).
    Vec4 pair(int i) const
    {
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(m_fPairs + 2 * i));
    }

    // Runs stretch(start, n) over frames [first, frames) of a buffer, in
    // stretches of up to c_iFrames, each loaded first.
    template <class Stretch>
    void forStretches(const float* const* in, int first, int frames, Stretch&& stretch)
    {
        SanitizedStereo::eachStretch(first, frames, [&](int start, int n) {
            load(in, start, n);
            stretch(start, n);
        });
    }

private:
    alignas(16) float m_fPairs[2 * c_iFrames];
};

} // namespace QZ::DSP
