// Floats compared bit for bit: a zero of the other sign (or another NaN) is
// another value, where == calls it the same. Fast paths that must give the
// bits of the exact loop test their preconditions this way.
#pragma once

#include <cstdint>
#include <cstring>

namespace QZ::DSP {

struct FloatBits {
    static bool same(float a, float b)
    {
        uint32_t x, y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }

    // A ramp current + n x increment that gives current's bits at every
    // frame n: no increment, and adding a zero leaves current as it is (it
    // is not -0).
    static bool rampRests(float current, float increment)
    {
        return increment == 0.0f && same(current + 0.0f, current);
    }
};

} // namespace QZ::DSP
