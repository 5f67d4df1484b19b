#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/src/Vec4_DSP.h"
#include "dsp/ToneGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace StateVariable_test {

using namespace QZ::DSP;

namespace {

// Steady gain of the low output for a sine at w.
double lowGain(float f, float q, double w)
{
    float band = 0.0f, low = 0.0f;
    return korvane_test::toneGain(
        [&](float x) {
            StateVariable::step(x, band, low, f, q);
            return low;
        },
        w);
}

} // namespace

TEST(StateVariable, OneStepByHand)
{
    float band = 0.5f, low = 0.25f;
    const float hp = StateVariable::step(1.0f, band, low, 0.5f, 1.0f);
    EXPECT_EQ(hp, 0.25f);       // 1 - (1 * 0.5 + 0.25)
    EXPECT_EQ(band, 0.625f);    // 0.5 + 0.5 * 0.25
    EXPECT_EQ(low, 0.5625f);    // 0.25 + 0.5 * 0.625 (the new band)
}

TEST(StateVariable, CrossoverBandsSumToTheInputAndSplitByFrequency)
{
    // The crossover's use: low output = low, high output = x - low.
    const float fs = 44100.0f;
    const float f = StateVariable::coeff(800.0f, OnePole::cornerFactor(1.0f / fs));
    float band = 0.0f, low = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float x = 1.0f; // DC settles to all low band
        StateVariable::step(x, band, low, f, 1.0f);
        const float high = x - low;
        ASSERT_EQ(low + high, x);
    }
    EXPECT_NEAR(low, 1.0f, 1e-4f);
    // Two octaves below the corner the low band passes, two octaves above it
    // is well down (two poles: about -24 dB).
    const double w = 6.283 * 800.0 / fs;
    EXPECT_NEAR(lowGain(f, 1.0f, w / 4.0), 1.0, 0.1);
    EXPECT_LT(lowGain(f, 1.0f, w * 4.0), 0.1);
}

TEST(StateVariable, CoefficientLimitsAndTuning)
{
    const float w441 = OnePole::cornerFactor(1.0f / 44100.0f);
    EXPECT_EQ(StateVariable::c_fMaxCoeff, 0.99999875f);
    EXPECT_EQ(StateVariable::coeff(8000.0f, w441), 0.99999875f);
    EXPECT_NEAR(StateVariable::coeff(8000.0f, OnePole::cornerFactor(1.0f / 96000.0f)), 0.5236f, 1e-4f);
    EXPECT_EQ(StateVariable::coeff(std::numeric_limits<float>::quiet_NaN(), w441), 0.99999875f);
    EXPECT_EQ(StateVariable::coeff(5000.0f, w441, 0.5f), 0.5f);
    // 10 kHz at 44.1 kHz: 2 sin(w / 2) = 1.307.
    EXPECT_NEAR(StateVariable::tunedCoeff(10000.0f * w441), 1.307f, 1e-3f);
    EXPECT_NEAR(StateVariable::tunedCoeff(0.01f), 0.01f, 1e-7f);
}

TEST(StateVariable, StaysBoundedAtTheCoefficientLimit)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const Vec4 f(StateVariable::c_fMaxCoeff);
    const Vec4 q(1.0f, 0.5f, 0.2f, 0.1f); // the crossover's damping 1, and resonant ones
    Vec4 band, low;
    float peak = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const Vec4 hp = StateVariable::step(Vec4(noise(rng)), band, low, f, q);
        peak = std::max(peak, Vec4::max(Vec4::abs(hp), Vec4::abs(low)).sum());
    }
    EXPECT_TRUE(std::isfinite(peak));
    EXPECT_LT(peak, 200.0f);
}

}  // namespace StateVariable_test
