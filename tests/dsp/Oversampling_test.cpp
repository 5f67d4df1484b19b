#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/Upsampler_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace Oversampling_test {

using namespace QZ::DSP;

namespace {

// The Catmull-Rom kernel written out in its piecewise form.
double kernel(double t)
{
    const double a = std::fabs(t);
    if (a <= 1.0)
        return 1.5 * a * a * a - 2.5 * a * a + 1.0;
    if (a < 2.0)
        return -0.5 * a * a * a + 2.5 * a * a - 4.0 * a + 2.0;
    return 0.0;
}

} // namespace

TEST(CatmullRom, HermiteIsThePiecewiseKernel)
{
    for (int tap = -2; tap <= 1; ++tap)
        for (int k = 0; k <= 16; ++k) {
            const float x = k / 16.0f;
            EXPECT_NEAR(CatmullRom::Hermite(tap, x), kernel(tap + x), 1e-6) << tap << " " << x;
        }
    EXPECT_EQ(CatmullRom::Hermite(2, 0.5f), 0.0f);
    EXPECT_EQ(CatmullRom::Hermite(-3, 0.5f), 0.0f);
}

TEST(CatmullRom, FourTimesRows)
{
    // Rows by the point they interpolate, 1/4 of the way first; weights on the
    // inputs 0, 1, 2, 3 samples back.
    const float expected[4][4] = {
        {0.0f, 1.0f, 0.0f, 0.0f},
        {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f},
        {-0.0625f, 0.5625f, 0.5625f, -0.0625f},
        {-0.0234375f, 0.2265625f, 0.8671875f, -0.0703125f},
    };
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(CatmullRom::upWeight(4, r, j), expected[r][j]) << r << " " << j;
            EXPECT_EQ(Upsampler<4>::row(r).lane(j), expected[r][j]) << r << " " << j;
        }
    // Read as the sub-step at t of the input history: row for t is Hermite(j - 2, t).
    for (int k = 1; k <= 4; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(CatmullRom::upWeight(4, 4 - k, j), CatmullRom::Hermite(j - 2, k / 4.0f));
}

TEST(CatmullRom, EightTimesRowsSumToOne)
{
    EXPECT_EQ(Upsampler<8>::row(0).lane(1), 1.0f);
    const float row4[4] = {-0.0625f, 0.5625f, 0.5625f, -0.0625f};
    const float row7[4] = {-0.0068359f, 0.0908203f, 0.9638672f, -0.0478516f};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(Upsampler<8>::row(4).lane(j), row4[j]);
        EXPECT_NEAR(Upsampler<8>::row(7).lane(j), row7[j], 1e-7f);
    }
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(Upsampler<8>::row(r).sum(), 1.0f) << r;
}

TEST(CatmullRom, SixteenDecimationTaps)
{
    const float expected[16] = {-0.005859375f, -0.015625f, -0.017578125f, 0.0f, 0.056640625f, 0.140625f,
                                0.216796875f,  0.25f,      0.216796875f,  0.140625f, 0.056640625f, 0.0f,
                                -0.017578125f, -0.015625f, -0.005859375f, 0.0f};
    float sum = 0.0f;
    for (int m = 0; m < 16; ++m) {
        EXPECT_EQ(Decimator<4>::taps(m / 4).lane(m % 4), expected[m]) << m;
        sum += expected[m];
    }
    EXPECT_EQ(sum, 1.0f);
}

TEST(CatmullRom, ThirtyTwoDecimationTaps)
{
    const float first[16] = {-0.0008545f, -0.0029297f, -0.0054932f, -0.0078125f, -0.0091553f, -0.0087891f,
                             -0.0059814f, 0.0f,        0.0113525f,  0.0283203f,  0.0487061f,  0.0703125f,
                             0.0909424f,  0.1083984f,  0.1204834f,  0.125f};
    auto tap = [](int m) { return Decimator<8>::taps(m / 4).lane(m % 4); };
    double sum = 0.0;
    for (int m = 0; m < 32; ++m)
        sum += tap(m);
    EXPECT_EQ(sum, 1.0);
    for (int m = 0; m < 16; ++m)
        EXPECT_NEAR(tap(m), first[m], 1e-7f) << m;
    for (int m = 0; m < 15; ++m)
        EXPECT_EQ(tap(16 + m), tap(14 - m)) << m;
    EXPECT_EQ(tap(7), 0.0f);
    EXPECT_EQ(tap(23), 0.0f);
    EXPECT_EQ(tap(31), 0.0f);
}

template <class Factor>
class Oversampling : public ::testing::Test {};
using Factors = ::testing::Types<std::integral_constant<int, 4>, std::integral_constant<int, 8>>;
TYPED_TEST_SUITE(Oversampling, Factors);

TYPED_TEST(Oversampling, PointsLieOnALineOneSampleLate)
{
    constexpr int F = TypeParam::value;
    Upsampler<F> up;
    for (int n = 0; n < 10; ++n) {
        up.push(static_cast<float>(n));
        if (n < 3)
            continue;
        // Row r is 1 - r/F of a period after the input two back (n - 2).
        for (int r = 0; r < F; ++r)
            EXPECT_FLOAT_EQ(up.at(r), (n - 2) + 1.0f - static_cast<float>(r) / F) << n << " " << r;
        EXPECT_EQ(up.at(0), static_cast<float>(n - 1)); // exactly the previous input
    }
}

TYPED_TEST(Oversampling, BlockOfPointsEqualsSinglePointsBitForBit)
{
    constexpr int F = TypeParam::value;
    Upsampler<F> up;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
    for (int n = 0; n < 50; ++n) {
        up.push(dist(rng));
        Vec4 block[F / 4];
        up.points(block);
        for (int r = 0; r < F; ++r)
            ASSERT_EQ(block[r / 4].lane(r % 4), up.at(r)) << n << " " << r;
    }
}

TYPED_TEST(Oversampling, DecimatorPassesDcAndItsImpulseResponseIsTheTaps)
{
    constexpr int F = TypeParam::value;
    Decimator<F> dec;
    Vec4 block[F / 4];
    for (Vec4& v : block)
        v = Vec4(0.3f);
    float out = 0.0f;
    for (int n = 0; n < 4; ++n)
        out = dec.push(block);
    EXPECT_FLOAT_EQ(out, 0.3f);

    // One oversampled 1 at position p of a block: the outputs of this and the
    // next three input samples are taps p, p + F, p + 2F, p + 3F.
    for (int p = 0; p < F; ++p) {
        dec.clear();
        Vec4 impulse[F / 4];
        alignas(16) float lanes[F] = {};
        lanes[p] = 1.0f;
        for (int b = 0; b < F / 4; ++b)
            impulse[b] = Vec4::load(lanes + 4 * b);
        Vec4 silence[F / 4];
        for (int k = 0; k < 4; ++k) {
            const int m = p + k * F;
            EXPECT_EQ(dec.push(k == 0 ? impulse : silence), Decimator<F>::taps(m / 4).lane(m % 4)) << p << " " << k;
        }
        EXPECT_EQ(dec.push(silence), 0.0f);
    }
}

TYPED_TEST(Oversampling, DecimatorRemovesTheImagesOfDc)
{
    // Oversampled tones at multiples of the input rate fold onto DC; every
    // F-th tap group sums to 1/F, so they cancel.
    constexpr int F = TypeParam::value;
    for (int k = 1; k < F; ++k) {
        Decimator<F> dec;
        float out = 1.0f;
        for (int n = 0; n < 6; ++n) {
            alignas(16) float lanes[F];
            for (int i = 0; i < F; ++i) // lane i is i steps back from the block's newest value
                lanes[i] = static_cast<float>(std::cos(2.0 * M_PI * k * (F * n + F - 1 - i) / F));
            Vec4 block[F / 4];
            for (int b = 0; b < F / 4; ++b)
                block[b] = Vec4::load(lanes + 4 * b);
            out = dec.push(block);
        }
        EXPECT_NEAR(out, 0.0f, 1e-6f) << k;
    }
}

TYPED_TEST(Oversampling, RoundTripDelaysALowToneByItsLatency)
{
    // Up and back down: one input sample of interpolation lag plus the
    // decimator's centre, 2F - 1 oversampled steps.
    constexpr int F = TypeParam::value;
    const double latency = 1.0 + (2.0 * F - 1.0) / F;
    const double w = 2.0 * M_PI / 64.0;
    Upsampler<F> up;
    Decimator<F> dec;
    double worst = 0.0;
    for (int n = 0; n < 256; ++n) {
        up.push(static_cast<float>(std::sin(w * n)));
        Vec4 block[F / 4];
        up.points(block);
        const float y = dec.push(block);
        if (n >= 16)
            worst = std::max(worst, std::fabs(y - std::sin(w * (n - latency))));
    }
    EXPECT_LT(worst, 0.01);
}

}  // namespace Oversampling_test
