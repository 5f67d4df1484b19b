// Whether a four-lane gain ramp rests: the test by which a unit skips the
// work of advancing or applying gains that cannot change.
#pragma once

#include "dsp/src/Vec4_DSP.h"

#include <immintrin.h>

namespace QZ::VANE::COMP {

// Every lane's ramp rests: current + n x increment gives current's bits for
// every frame n (FloatBits::rampRests lane by lane: no increment, and adding
// a zero leaves current as it is, which a -0 lane fails).
inline bool rampsRest(QZ::DSP::Vec4 current, QZ::DSP::Vec4 increment)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 noStep = _mm_cmpeq_ps(increment.get(), zero);
    const __m128i kept =
        _mm_cmpeq_epi32(_mm_castps_si128(_mm_add_ps(current.get(), zero)), _mm_castps_si128(current.get()));
    return _mm_movemask_ps(_mm_and_ps(noStep, _mm_castsi128_ps(kept))) == 0xF;
}

} // namespace QZ::VANE::COMP
