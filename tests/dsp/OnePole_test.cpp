/*
 * Checks the one-pole filter's coefficients, its scalar low-pass and high-pass steps and its
 * four-lane form. Each step moves a state held by the caller toward the input by the coefficient's
 * share, so the same variable must be passed from sample to sample.
 */
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Vec4_DSP.h"
#include "dsp/ToneGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace OnePole_test {

using namespace QZ::DSP;

TEST(OnePole, CoefficientsFromFrequencyAndNote)
{
    const float w = OnePole::cornerFactor(1.0f / 44100.0f);
    EXPECT_EQ(w, 6.283f * (1.0f / 44100.0f));
    EXPECT_EQ(OnePole::coeff(20.6f, w), 20.6f * w);
    // 7100 x 6.283 / 44100 is about 1.012, held at 1 so that a step cannot overshoot its input.
    EXPECT_EQ(OnePole::coeff(7100.0f, w), 1.0f); // above 44100 / 6.283
    EXPECT_EQ(OnePole::coeff(30000.0f, w), 1.0f);
    EXPECT_EQ(OnePole::coeff(std::numeric_limits<float>::quiet_NaN(), w), 1.0f);
    EXPECT_EQ(OnePole::coeff(0.0f, w), 0.0f);
    EXPECT_EQ(OnePole::coeffFromNote(69.0f, w), ExpTable::getFreqFromPitch(69.0f) * w);
    EXPECT_NEAR(OnePole::coeffFromNote(69.0f, w), 440.0f * w, 1e-5f);
}

TEST(OnePole, HighPassIsInputMinusStateBeforeTheUpdate)
{
    float y = 0.25f;
    // The output is 1 - 0.25 = 0.75, then the state moves by half of that to 0.625. These values
    // are exact in binary, so equality can be asked for.
    const float hp = OnePole::highPass(y, 1.0f, 0.5f);
    EXPECT_EQ(hp, 0.75f);
    EXPECT_EQ(y, 0.625f);
    float z = 0.25f;
    EXPECT_EQ(OnePole::lowPass(z, 1.0f, 0.5f), 0.625f);
    EXPECT_EQ(z, 0.625f);
}

TEST(OnePole, StepResponses)
{
    // Low-pass: 1 - (1 - c)^n; high-pass: (1 - c)^n, so DC is blocked.
    const float c = 0.01f;
    float lp = 0.0f;
    float hpState = 0.0f;
    for (int n = 1; n <= 500; ++n) {
        OnePole::lowPass(lp, 1.0f, c);
        const float hp = OnePole::highPass(hpState, 1.0f, c);
        ASSERT_NEAR(lp, 1.0 - std::pow(1.0 - c, n), 1e-5) << n;
        // The exponent is n - 1 because the output uses the state before its update: the first is
        // the full 1, the second 0.99.
        ASSERT_NEAR(hp, std::pow(1.0 - c, n - 1), 1e-5) << n;
    }
}

TEST(OnePole, VectorLanesFilterLikeTheScalarFormAndMatchTheAnalyticResponse)
{
    // y[n] = y[n-1] + c (u[n] - y[n-1]): H(z) = c / (1 - (1 - c) z^-1).
    const float cs[4] = {0.02f, 0.1f, 0.5f, 1.0f};
    const Vec4 c(cs[0], cs[1], cs[2], cs[3]);
    const double w = 2.0 * M_PI * 0.05;
    for (int l = 0; l < 4; ++l) {
        Vec4 y;
        float ys = 0.0f;
        const double measured = korvane_test::toneGain(
            [&](float u) {
                OnePole::lowPass(y, Vec4(u), c);
                OnePole::lowPass(ys, u, cs[l]);
                EXPECT_EQ(y.lane(l), ys);
                return ys;
            },
            w, 1000);
        // This holds z^-1, the one-sample delay in the formula. With c = 1 the gain is 1, with c =
        // 0.5 about 0.915.
        const std::complex<double> z = std::polar(1.0, -w);
        const double gain = std::abs(static_cast<double>(cs[l]) / (1.0 - (1.0 - cs[l]) * z));
        EXPECT_NEAR(measured, gain, 1e-3 * gain) << l;
    }
}

}  // namespace OnePole_test
