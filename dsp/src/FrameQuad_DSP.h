// Helpers for loops that take four frames at a time in the lanes of a Vec4
// and must give the same bits as a loop over single frames.
#pragma once

#include "dsp/src/Vec4_DSP.h"

namespace QZ::DSP {

class FrameQuad {
public:
    // (n, n + 1, n + 2, n + 3): the frame numbers of four frames from frame
    // n, exact below 2^24, as static_cast<float> gives them one by one.
    static Vec4 indices(int n)
    {
        return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3)));
    }

    // The largest of four lanes, none of them NaN. Exact, so a peak kept per
    // lane and reduced at the end equals the peak taken frame by frame.
    static float maximum(Vec4 v)
    {
        const __m128 high = _mm_max_ps(v.get(), _mm_movehl_ps(v.get(), v.get()));
        return _mm_cvtss_f32(_mm_max_ss(high, _mm_shuffle_ps(high, high, 1)));
    }
};

} // namespace QZ::DSP
