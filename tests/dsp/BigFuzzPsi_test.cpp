/*
 * Checks the fuzz kernel mostly through its derived values: knobs are set, one control tick runs,
 * and the ramp targets, filter coefficients and index bounds are compared with known figures.
 * Coefficients are turned back into corner frequencies first, so the tables read in Hz. Only the
 * last test sends audio through, comparing two kernels that differ in volume alone.
 */
#include "dsp/src/BigFuzzPsi_DSP.h"

#include "DriveKernelTestSupport.h"

#include <gtest/gtest.h>

namespace BigFuzzPsi_test {

using namespace korvane_test;
using namespace QZ::DSP;

namespace {

// Builds a kernel whose Sustain, Bass and Treble share the value x. The control tick comes after
// all the setters, so what a test reads next includes anything the tick derives from them.
std::unique_ptr<BigFuzzPsi> settled(float volume, float tone, float x = 0.5f, float rate = 44100.0f)
{
    auto k = newDrive<BigFuzzPsi>(rate);
    k->setParamVolume(volume);
    k->setParamTone(tone);
    k->setParamSustain(x);
    k->setParamBass(x);
    k->setParamTreble(x);
    k->onControlRate();
    return k;
}

// Corners are one-pole coefficients at four times the rate.
double corner4x(float c, double rate = 44100.0)
{
    return cornerOf(c, 4.0 * rate);
}

} // namespace

TEST(BigFuzzPsi, SettersGiveTheirGainsAndCorners)
{
    const struct {
        float x;
        double sustain, bass, treble;
    } cases[] = {{0.0f, -0.105255, 1174.67, 73.42}, {0.5f, -2.02662, 98.0, 1318.5}, {1.0f, -7.7625, 8.1758, 23680.0}};
    for (const auto& c : cases) {
        auto k = settled(0.5f, 0.5f, c.x);
        // The sustain gain is negative, so the minus sign keeps the tolerance positive: 2.03e-4
        // for -2.02662.
        EXPECT_NEAR(k->ramp().target(2), c.sustain, 1e-4 * -c.sustain) << c.x;
        EXPECT_NEAR(corner4x(k->couplingCoeff()[0]), c.bass, 1e-3 * c.bass) << c.x;
        EXPECT_EQ(k->couplingCoeff()[1], k->couplingCoeff()[0]);
        EXPECT_NEAR(corner4x(k->nodeCoeff()[2]), c.treble, 2e-3 * c.treble) << c.x;
    }
    // The tone stack's three branches: high-pass A, direct Bd, low-pass Lt.
    const struct {
        // The first two branches scale with volume x (1 - tone), the low one with volume x tone.
        // At 0.5 and 0.5 each is a quarter of its full value: -3.3113 x 0.25 = -0.827825 and
        // -1.9724 x 0.25 = -0.4931.
        float volume, tone;
        float a, direct, low;
    } stacks[] = {{1.0f, 0.0f, -3.3113f, -0.389f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f, -1.9724f},
                  {0.5f, 0.5f, -0.827825f, -0.09725f, -0.4931f}, {0.0f, 0.3f, 0.0f, 0.0f, 0.0f}};
    for (const auto& s : stacks) {
        auto k = settled(s.volume, s.tone);
        EXPECT_NEAR(k->ramp().target(0), s.a, 1e-6f);
        EXPECT_NEAR(k->ramp().target(1), s.direct, 1e-6f);
        EXPECT_NEAR(k->ramp().target(3), s.low, 1e-6f);
    }
    auto k = settled(0.5f, 0.5f);
    EXPECT_NEAR(corner4x(k->couplingCoeff()[2]), 43.6535, 1e-3);
    EXPECT_NEAR(corner4x(k->couplingCoeff()[3]), 3729.31, 0.5);
    EXPECT_NEAR(corner4x(k->nodeCoeff()[0]), 1864.66, 0.2);
    EXPECT_NEAR(corner4x(k->nodeCoeff()[1]), 1318.51, 0.2);
    EXPECT_NEAR(corner4x(k->nodeCoeff()[3]), 493.88, 0.05);
    // These rates are per frame at the base rate, unlike the corners above, which count four steps
    // per frame.
    EXPECT_FLOAT_EQ(k->integratorRate()[0], 125.0f / 44100.0f);
    EXPECT_FLOAT_EQ(k->integratorRate()[1], 150.0f / 44100.0f);
    // The smoother steps four times per frame: 20 ms of sub-steps.
    EXPECT_FLOAT_EQ(k->ramp().clock().factor(), 1.0f / (4.0f * 128.0f * 7.0f));
}

// The diodes' reach follows the rate; from 96 kHz the first stage uses the
// whole curve.
TEST(BigFuzzPsi, IndexBoundsFollowTheRate)
{
    // Each pair of bounds is symmetric about 127.5, the middle of 0 to 255: 16.95 + 238.05 = 255.
    // The reach grows with the rate until it covers everything, and at 8 kHz it shrinks to the
    // single point 127.5.
    const struct {
        float rate;
        float min0, max0, min1, max1;
    } cases[] = {{44100.0f, 16.95f, 238.05f, 20.85f, 234.15f},
                 {48000.0f, 14.88f, 240.12f, 19.03f, 235.97f},
                 {96000.0f, 0.0f, 255.0f, 5.36f, 249.64f},
                 {8000.0f, 127.5f, 127.5f, 127.5f, 127.5f}};
    for (const auto& c : cases) {
        auto k = settled(0.5f, 0.5f, 0.5f, c.rate);
        EXPECT_NEAR(k->clampMin()[0], c.min0, 0.01f) << c.rate;
        EXPECT_NEAR(k->clampMax()[0], c.max0, 0.01f) << c.rate;
        EXPECT_NEAR(k->clampMin()[1], c.min1, 0.01f) << c.rate;
        EXPECT_NEAR(k->clampMax()[1], c.max1, 0.01f) << c.rate;
    }
}

// The volume is linear and scales the whole output.
TEST(BigFuzzPsi, VolumeIsLinear)
{
    const auto x = sine(196.0f, 0.4f, 44100.0f, 8192);
    // Each kernel has its own state and gets the same input, so the output gain is the only
    // difference between the two runs.
    auto full = settled(1.0f, 0.4f);
    auto half = settled(0.5f, 0.4f);
    const auto a = runMono(*full, x);
    expectScaled(runMono(*half, x), a, 0.5f);
}

}  // namespace BigFuzzPsi_test
