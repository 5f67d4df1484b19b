/*
 * Holds the table reader CurveLookup::read, and its four-lane, two-lane and pair forms, to fixed
 * results on two curves built here. makeCurve expands a shape function into 256 entries, and
 * value() and slope() pick the expected numbers back out of them. The first two tests settle what
 * a read gives inside the table, beyond its ends and at non-finite positions. The next two compare
 * the vector forms with the single read or with each other, and the last repeats reads under four
 * SSE rounding modes.
 */
#include "dsp/src/CurveLookup_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace CurveLookup_test {

using namespace QZ::DSP;

namespace {

// A curve laid out as the expanded tables are: (value, slope) pairs, the last
// slope repeating the one before. Exactly 512 floats, so AddressSanitizer
// reports any read past either end.
std::vector<float> makeCurve(double (*shape)(int))
{
    std::vector<float> c(512);
    for (int i = 0; i < 256; ++i) {
        c[2 * i] = static_cast<float>(shape(i));
        // At i = 255 both conditionals step back, giving shape(255) - shape(254), the slope of
        // entry 254 again, so shape is never asked for index 256. The difference is taken in
        // double before the cast, so it may differ in the last bit from subtracting two stored
        // floats.
        c[2 * i + 1] = static_cast<float>(shape(i < 255 ? i + 1 : 255) - shape(i < 255 ? i : 254));
    }
    return c;
}

double rising(int i) { return std::tanh((i - 128) / 40.0); }
// Runs from 0.9 down to 0.3. Neither end slope is zero, so a far position shows in the result.
double falling(int i) { return 0.9 - 0.6 * (i / 255.0) * (i / 255.0); }

float value(const std::vector<float>& c, int i) { return c[2 * i]; }
float slope(const std::vector<float>& c, int i) { return c[2 * i + 1]; }

} // namespace

TEST(CurveLookup, PositionsInsideAndBeyondTheTable)
{
    const auto c = makeCurve(rising);
    const float* p = c.data();
    EXPECT_EQ(CurveLookup::read(p, 255.0f), value(c, 255));
    EXPECT_EQ(CurveLookup::read(p, 0.0f), value(c, 0));
    EXPECT_EQ(CurveLookup::read(p, 128.0f), value(c, 128));
    // Beyond the ends the curve continues in a straight line.
    EXPECT_FLOAT_EQ(CurveLookup::read(p, 300.0f), value(c, 255) + 45.0f * slope(c, 254));
    // Entry 0 is used with a negative fraction, here -3.
    EXPECT_FLOAT_EQ(CurveLookup::read(p, -3.0f), value(c, 0) - 3.0f * slope(c, 0));
    EXPECT_FLOAT_EQ(CurveLookup::read(p, 17.25f), value(c, 17) + 0.25f * (value(c, 18) - value(c, 17)));
    // Entry at or below the position.
    EXPECT_EQ(CurveLookup::read(p, 130.5f), value(c, 130) + 0.5f * slope(c, 130));
    // The subtraction is written out because 130.999f lies on a float grid of about 1.5e-5; a
    // plain 0.999f would not be the same fraction, and this comparison is exact.
    EXPECT_EQ(CurveLookup::read(p, 130.999f), value(c, 130) + (130.999f - 130.0f) * slope(c, 130));
    EXPECT_EQ(CurveLookup::read(p, 254.5f), value(c, 254) + 0.5f * slope(c, 254));
}

TEST(CurveLookup, NonFinitePositionsStayInsideTheTable)
{
    const auto c = makeCurve(falling);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The reads are what matters here (AddressSanitizer watches them).
    EXPECT_TRUE(std::isnan(CurveLookup::read(c.data(), nan)));
    EXPECT_FALSE(std::isfinite(CurveLookup::read(c.data(), inf)));
    EXPECT_FALSE(std::isfinite(CurveLookup::read(c.data(), -inf)));
    EXPECT_FLOAT_EQ(CurveLookup::read(c.data(), 1e30f), value(c, 255) + (1e30f - 255.0f) * slope(c, 255));
    // One lane of each kind in a single vector, so a NaN or infinity must not disturb the finite
    // lane 3 beside it.
    const Vec4 v = CurveLookup::read(c.data(), Vec4(nan, inf, -inf, -1e30f));
    EXPECT_TRUE(std::isnan(v.lane(0)));
    EXPECT_FALSE(std::isfinite(v.lane(1)));
    EXPECT_FALSE(std::isfinite(v.lane(2)));
    EXPECT_FLOAT_EQ(v.lane(3), value(c, 0) + (-1e30f) * slope(c, 0));
}

TEST(CurveLookup, FourLanesMatchTheSingleReadBitForBit)
{
    const auto a = makeCurve(rising);
    const auto b = makeCurve(falling);
    // The order a, b, b, a makes a lane that reads its neighbour's curve show up in both halves of
    // the vector.
    const float* curves[4] = {a.data(), b.data(), b.data(), a.data()};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-40.0f, 300.0f);
    for (int n = 0; n < 500; ++n) {
        const Vec4 u(dist(rng), dist(rng), dist(rng), dist(rng));
        const Vec4 perLane = CurveLookup::read(curves, u);
        const Vec4 shared = CurveLookup::read(a.data(), u);
        for (int l = 0; l < 4; ++l) {
            ASSERT_EQ(perLane.lane(l), CurveLookup::read(curves[l], u.lane(l))) << u.lane(l);
            ASSERT_EQ(shared.lane(l), CurveLookup::read(a.data(), u.lane(l))) << u.lane(l);
        }
    }
}

TEST(CurveLookup, TwoLanesAloneAndPairsGiveTheFourLaneReadsBits)
{
    // Positions inside, beyond both ends and not finite, in every lane.
    const auto c = makeCurve(falling);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> positions = {nan, inf, -inf, -1e30f, 1e30f, 0.0f, -0.0f, 255.0f, 254.999f, 300.0f, -3.5f};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-40.0f, 300.0f);
    for (int n = 0; n < 400; ++n)
        positions.push_back(dist(rng));
    // The window slides by one, so a position from index 3 on, away from the tail, passes through
    // all four lanes. 411 positions give 408 windows.
    for (size_t n = 0; n + 3 < positions.size(); ++n) {
        const Vec4 u(positions[n + 3], positions[n + 2], positions[n], positions[n + 1]);
        const Vec4 all = CurveLookup::read(c.data(), u);
        const Vec4 low = CurveLookup::readTwoLanes<0>(c.data(), u);
        const Vec4 high = CurveLookup::readTwoLanes<2>(c.data(), u);
        const auto lowPair = CurveLookup::readPair<0>(c.data(), u);
        const auto highPair = CurveLookup::readPair<2>(c.data(), u);
        const float pairs[4] = {lowPair.first, lowPair.second, highPair.first, highPair.second};
        for (int l = 0; l < 4; ++l) {
            const float a = all.lane(l), b = (l < 2 ? low : high).lane(l);
            // Compared as bytes because NaN is unequal to itself and 0 equals -0 under ==.
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << l << " " << u.lane(l);
            ASSERT_EQ(0, std::memcmp(&a, &pairs[l], sizeof a)) << "pair, lane " << l << " " << u.lane(l);
        }
    }
}

TEST(CurveLookup, EntryChoiceDoesNotDependOnTheRoundingMode)
{
    // The audio thread rounds toward minus infinity; tests run to nearest.
    const auto c = makeCurve(rising);
    const unsigned saved = _MM_GET_ROUNDING_MODE();
    for (unsigned mode : {_MM_ROUND_NEAREST, _MM_ROUND_DOWN, _MM_ROUND_UP, _MM_ROUND_TOWARD_ZERO}) {
        _MM_SET_ROUNDING_MODE(mode);
        const Vec4 v = CurveLookup::read(c.data(), Vec4(130.999f, 130.5f, 7.0f, 254.9f));
        const float s = CurveLookup::read(c.data(), 130.999f);
        // The saved mode returns before the expected values are computed, so only the reads run
        // under the mode being tried.
        _MM_SET_ROUNDING_MODE(saved);
        // Exact products of a fraction below 1: compare the entry chosen.
        EXPECT_NEAR(v.lane(0), value(c, 130) + 0.999f * slope(c, 130), 1e-6f) << mode;
        EXPECT_NEAR(s, value(c, 130) + 0.999f * slope(c, 130), 1e-6f) << mode;
        // This lane shows a wrong entry most clearly: entry 131 with fraction -0.5 would miss by
        // about 5e-5, far above the tolerance.
        EXPECT_NEAR(v.lane(1), value(c, 130) + 0.5f * slope(c, 130), 1e-6f) << mode;
        EXPECT_NEAR(v.lane(2), value(c, 7), 1e-6f) << mode;
        EXPECT_NEAR(v.lane(3), value(c, 254) + 0.9f * slope(c, 254), 1e-5f) << mode;
    }
}

}  // namespace CurveLookup_test
