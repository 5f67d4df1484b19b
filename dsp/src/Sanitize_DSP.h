// Guard for kernel inputs: a NaN or infinite sample is read as 0 and an
// absurd one is held at +-kLargest (+60 dBFS, far above anything a guitar
// chain makes), so one broken value upstream cannot lock a filter state or a
// feedback loop into NaN or into a level it needs minutes to leave. Every
// kernel reads its inputs through these.
#pragma once

#include "dsp/src/Vec4_DSP.h"

#include <cmath>

namespace QZ::DSP {

class Sanitize {
public:
    static constexpr float kLargest = 1000.0f;

    static float sample(float x)
    {
        if (!std::isfinite(x))
            return 0.0f;
        return x < -kLargest ? -kLargest : (x > kLargest ? kLargest : x);
    }

    // Lanes that are NaN or infinite become 0 (x - x is 0 only when x is
    // finite), the others are held within +-kLargest.
    static Vec4 lanes(Vec4 x)
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(x.get(), x.get()), _mm_setzero_ps());
        const __m128 bound = _mm_set1_ps(kLargest);
        const __m128 held = _mm_max_ps(_mm_min_ps(x.get(), bound), _mm_sub_ps(_mm_setzero_ps(), bound));
        return _mm_and_ps(finite, held);
    }

    // True when every lane is finite: a kernel whose state fails this
    // clears it instead of running on NaN for good.
    static bool finite(Vec4 x)
    {
        return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(x.get(), x.get()), _mm_setzero_ps())) == 0xF;
    }

    // n samples from in to out (in == out allowed).
    static void block(const float* in, float* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sample(in[i]);
    }
};

} // namespace QZ::DSP
