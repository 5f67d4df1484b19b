// Rounding that does not depend on the processor's rounding mode.
//
// The audio thread runs with the rounding control set to "toward minus
// infinity" (see the audio class), so nearbyint/lrint/cvtss2si would round
// 2.5 to 2 but 1.5 to 1 and -0.5 to -1 there. Every place that needs "round to
// the nearest integer, halfway cases to even" uses these helpers instead: they
// are built from floor and exact comparisons only, which give the same result
// under every rounding mode.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace QZ::GP {

// x rounded to the nearest integer, halfway cases to the even neighbour.
// NaN and infinities come back unchanged.
inline double roundHalfEven(double x)
{
    if (!std::isfinite(x))
        return x;
    const double lower = std::floor(x);
    const double diff = x - lower; // exact: both lie in the same binade or diff < 1
    if (diff > 0.5)
        return lower + 1.0;
    if (diff < 0.5)
        return lower;
    // Exactly halfway: pick the even one of lower and lower + 1.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// Converts a double to int32 without undefined behaviour: NaN gives 0, values
// beyond the range saturate. The value is truncated toward zero (as a C cast
// would for values in range).
inline int32_t saturatingTruncToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Round half to even, then saturate into int32 (NaN gives 0).
inline int32_t roundHalfEvenToInt32(double x)
{
    return saturatingTruncToInt32(roundHalfEven(x));
}

} // namespace QZ::GP
