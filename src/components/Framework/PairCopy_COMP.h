// A unit's two channels passed on as they are: the copy of the units that
// hand their input on (the foot controller, Stompdesk 2, the tuner, the
// metronome, the preset volume).
#pragma once

#include "dsp/src/CpuFeatures_DSP.h"

#include <algorithm>
#include <immintrin.h>

namespace QZ::VANE::COMP {

// 32 frames of one channel in four vectors, all read before any is
// written (so the channel may be its own source).
[[gnu::target("avx")]] inline void copyThirtyTwoAvx(const float* in, float* out)
{
    const __m256 a0 = _mm256_loadu_ps(in), a1 = _mm256_loadu_ps(in + 8);
    const __m256 a2 = _mm256_loadu_ps(in + 16), a3 = _mm256_loadu_ps(in + 24);
    _mm256_storeu_ps(out, a0);
    _mm256_storeu_ps(out + 8, a1);
    _mm256_storeu_ps(out + 16, a2);
    _mm256_storeu_ps(out + 24, a3);
}

// The AVX encoding: 32 frames of both channels a turn (the turn written
// out), then eights, then single frames; a block of whole turns leaves after
// its last. A channel may be its own source; no other overlap.
[[gnu::target("avx")]] inline void copyPairAvx(const float* in0, const float* in1, float* out0, float* out1, int frames)
{
    int n = 0;
    if (frames >= 32) {
        do {
            copyThirtyTwoAvx(in0 + n, out0 + n);
            copyThirtyTwoAvx(in1 + n, out1 + n);
            n += 32;
        } while (n <= frames - 32);
        if (n == frames)
            return;
    }
    for (; n <= frames - 8; n += 8) {
        _mm256_storeu_ps(out0 + n, _mm256_loadu_ps(in0 + n));
        _mm256_storeu_ps(out1 + n, _mm256_loadu_ps(in1 + n));
    }
    for (; n < frames; ++n) {
        out0[n] = in0[n];
        out1[n] = in1[n];
    }
}

// The frames of in0 and in1 to out0 and out1 (none for frames <= 0), as
// std::copy_n of each channel gives them.
inline void copyPair(const float* in0, const float* in1, float* out0, float* out1, int frames)
{
    if (QZ::DSP::CpuFeatures::hasAvx()) {
        copyPairAvx(in0, in1, out0, out1, frames);
        return;
    }
    std::copy_n(in0, frames, out0);
    std::copy_n(in1, frames, out1);
}

} // namespace QZ::VANE::COMP
