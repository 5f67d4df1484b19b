// Rounding that does not depend on the floating-point rounding mode. The
// audio thread runs with round-toward-minus-infinity, so library calls such
// as lrintf or nearbyintf would round differently there.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace QZ::VANE::COMP {

// Nearest integer, halfway cases to the even neighbour. Not-a-number gives 0;
// values beyond the range of int32_t give its ends.
inline int32_t roundHalfToEven(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f) // largest float below 2^31
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    // floor is exact; so is value - floor for |value| < 2^31 in float.
    const float lower = std::floor(value);
    const float fraction = value - lower;
    int32_t result = static_cast<int32_t>(lower);
    if (fraction > 0.5f)
        ++result;
    else if (fraction == 0.5f && (result & 1) != 0)
        ++result;
    return result;
}

// Truncation toward zero with the same safe ends (not-a-number gives 0).
inline int32_t truncateTowardZero(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483520.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace QZ::VANE::COMP
