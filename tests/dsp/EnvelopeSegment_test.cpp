// The envelope's segment arithmetic: curve factors, tick counts with the
// carried remainder, landing on the target and release lengths.
#include "dsp/src/EnvelopeSegment_DSP.h"

#include <gtest/gtest.h>

#include <cmath>

namespace EnvelopeSegment_test {

using QZ::DSP::EnvelopeSegment;

namespace {

TEST(EnvelopeSegment, CurveFactorOfASlope)
{
    // Below one half the expected values follow (1 / (2 s^2) - 1)^2: a slope of 0.25 gives (8 -
    // 1)^2 = 49. Mirrored slopes give reciprocals, so 0.75 gives 1 / 49. The slopes 0.001 and
    // 0.0005 share one result because the slope is limited near its ends, while 0 and NAN fall
    // back to the straight line, k = 1.
    const struct {
        float slope;
        float k;
        float tolerance;
    } cases[] = {{0.5f, 1.0f, 1e-6f},       {0.25f, 49.0f, 1e-3f},      {0.05f, 39601.0f, 1.0f},
                 {0.75f, 0.020408f, 1e-5f}, {0.0f, 1.0f, 1e-6f},        {NAN, 1.0f, 1e-6f},
                 {0.001f, 2.5e11f, 1e9f},   {0.0005f, 2.5e11f, 1e9f},   {0.9995f, 4.0e-12f, 1e-12f}};
    for (const auto& c : cases)
        EXPECT_NEAR(EnvelopeSegment::curveFactor(c.slope), c.k, c.tolerance) << c.slope;
}

TEST(EnvelopeSegment, RemainderCarriesSoChainsDoNotDrift)
{
    // The caller owns the remainder and passes it from segment to segment. Without it, 10.4 would
    // round to 10 a hundred times and give 1000 ticks, not 1040.
    float remainder = 0.0f;
    uint32_t total = 0;
    for (int i = 0; i < 100; ++i)
        total += EnvelopeSegment::ticksOf(10.4f, remainder);
    EXPECT_NEAR(static_cast<double>(total), 1040.0, 1.0);
    remainder = 0.0f;
    EXPECT_EQ(EnvelopeSegment::ticksOf(0.2f, remainder), 1u) << "at least one tick";
    EXPECT_EQ(EnvelopeSegment::ticksOf(NAN, remainder), 1u);
    remainder = 0.0f;
    // 2147483520 is 2^31 - 128, the largest float below 2^31.
    EXPECT_EQ(EnvelopeSegment::ticksOf(1e30f, remainder), 2147483520u) << "held, no overflow";
}

TEST(EnvelopeSegment, SegmentsLandOnTheirTarget)
{
    const struct {
        float start;
        float target;
        float k;
        uint32_t ticks;
    } cases[] = {{0.0f, 1.0f, 1.0f, 69},       {1.0f, 0.75f, 0.020408f, 172}, {0.75f, 0.0f, 49.0f, 95},
                 {-1.0f, 1.0f, 39601.0f, 10},  {0.5f, -0.5f, 2.5e11f, 3},     {0.2f, 0.9f, 4e-12f, 1000},
                 {0.3f, 0.3f, 0.5f, 5}};
    for (const auto& c : cases) {
        float multiplier = 0.0f;
        float addend = 0.0f;
        // The shape is computed once; after that a tick costs one multiplication and one addition.
        // Rounding errors add up over as many as 1000 ticks, hence the tolerance at the end. The
        // last case starts on its target and has to stay there.
        EnvelopeSegment::shape(c.start, c.target, c.k, c.ticks, multiplier, addend);
        float value = c.start;
        for (uint32_t i = 0; i < c.ticks; ++i) {
            value = value * multiplier + addend;
            ASSERT_TRUE(std::isfinite(value));
        }
        EXPECT_NEAR(value, c.target, 2e-3f) << c.start << " to " << c.target << " k " << c.k;
    }
}

TEST(EnvelopeSegment, ReleaseTakesItsFullTimeOnlyFromTheReferenceLevel)
{
    // The default release: 0.75 to 0 over 300 ms with slope 0.75 takes about 275 ms.
    const float k = EnvelopeSegment::curveFactor(0.75f);
    // The level is 0.75 / 1.05 = 0.714 of the reference. With k = 1/49 the share of the time is
    // ln(1 + 0.714 x 48) / ln 49 = 0.916, about 275 of 300; a straight line would take 214.
    EXPECT_NEAR(EnvelopeSegment::releaseTicks(0.75f, 0.0f, k, 300.0f), 275.0f, 1.0f);
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(1.05f, 0.0f, k, 300.0f), 300.0f);
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(0.5f, 0.5f, k, 300.0f), 0.0f);
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(0.525f, 0.0f, 1.0f, 300.0f), 150.0f);
    // Upwards the full time belongs to a distance of 1, so 0.5 takes half of it; the distance of
    // 1.5 in the last case is held at the full time.
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(0.5f, 1.0f, 1.0f, 300.0f), 150.0f);
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(0.0f, 1.0f, 1.0f, 300.0f), 300.0f);
    EXPECT_FLOAT_EQ(EnvelopeSegment::releaseTicks(-0.5f, 1.0f, k, 300.0f), 300.0f);
}

} // namespace

}  // namespace EnvelopeSegment_test
