/*
 * Compares smallFloor with the true floor under all four SSE rounding modes, first on chosen
 * values and then on both sides of every integer from -130 to 130. The control register is saved
 * first and restored at the end, so later tests keep their mode.
 */
#include "dsp/src/SmallFloor_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

namespace SmallFloor_test {

namespace {

// Each rounding mode of the processor: nearest, down, up, toward zero.
constexpr unsigned kModes[] = {0x0000u, 0x2000u, 0x4000u, 0x6000u};

TEST(SmallFloor, equals_floor_under_every_rounding_mode)
{
    // Halves catch rounding to even, negative fractions catch truncation, and 126.999992 is the
    // float just below 127. The comparison treats -0 and 0 as equal.
    const float values[] = {0.0f,   -0.0f,    0.25f,   0.5f,     0.75f,       1.0f,     -0.25f, -0.5f,
                            -1.0f,  -1.5f,    2.5f,    -2.5f,    126.999992f, -125.75f, -126.0f, 127.5f,
                            1e-30f, -1e-30f,  3.0e6f,  -3.0e6f,  4194303.5f,  -4194303.5f};
    const unsigned saved = _mm_getcsr();
    for (unsigned mode : kModes) {
        // Bits 0x6000 hold the rounding mode; clearing them first keeps the other flags.
        _mm_setcsr((saved & ~0x6000u) | mode);
        for (float x : values) {
            volatile float in = x; // evaluated at run time, under the mode
            const float got = QZ::DSP::smallFloor(in);
            // std::floor and the test library run in the saved mode, which is why the loop sets
            // the test mode again afterwards.
            _mm_setcsr(saved);
            EXPECT_EQ(got, std::floor(x)) << "x = " << x << ", mode " << mode;
            _mm_setcsr((saved & ~0x6000u) | mode);
        }
    }
    _mm_setcsr(saved);
}

TEST(SmallFloor, steps_at_every_integer_of_the_exponent_range)
{
    const unsigned saved = _mm_getcsr();
    for (unsigned mode : kModes) {
        _mm_setcsr((saved & ~0x6000u) | mode);
        for (int i = -130; i <= 130; ++i) {
            const float at = static_cast<float>(i);
            // The nearest float below the integer; for 0 it is a tiny negative denormal whose
            // floor is still -1.
            volatile float below = std::nextafter(at, -1000.0f);
            volatile float exact = at;
            const float a = QZ::DSP::smallFloor(below);
            const float b = QZ::DSP::smallFloor(exact);
            EXPECT_EQ(a, at - 1.0f) << i << ", mode " << mode;
            EXPECT_EQ(b, at) << i << ", mode " << mode;
        }
    }
    _mm_setcsr(saved);
}

} // namespace

}  // namespace SmallFloor_test
