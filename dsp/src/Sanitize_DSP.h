// Guard for kernel inputs: a NaN or infinite sample is read as 0, so one
// broken value upstream cannot lock a filter state or a feedback loop into
// NaN for good. Every kernel reads its inputs through these.
#pragma once

#include "dsp/src/Vec4_DSP.h"

#include <cmath>

namespace QZ::DSP {

class Sanitize {
public:
    static float sample(float x) { return std::isfinite(x) ? x : 0.0f; }

    // Lanes that are NaN or infinite become 0 (x - x is 0 only when x is finite).
    static Vec4 lanes(Vec4 x)
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(x.get(), x.get()), _mm_setzero_ps());
        return _mm_and_ps(finite, x.get());
    }

    // n samples from in to out (in == out allowed).
    static void block(const float* in, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sample(in[i]);
    }
};

} // namespace QZ::DSP
