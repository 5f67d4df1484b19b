/*
 * Checks the waveshaping curves in their three forms: the double source samples, the expanded
 * table of value and slope pairs, and the table of lines with intercept and slope. The source
 * curves are first held against known values, direction, smoothness and a few facts of single
 * curves. The expanded table is compared with the source bit for bit, and the look-ups are then
 * compared with the source or with each other. An error in the source data therefore shows in the
 * curve tests, and one in the expansion or the reading in the others. The fixture starts the DSP
 * before each test because the derived tables have to be filled before they are read.
 */
#include "dsp/src/WaveshapingTables_DSP.h"

#include "dsp/src/CurveLookup_DSP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace WaveshapingTables_test {

using QZ::DSP::WaveshapingTables;

namespace {

constexpr int kLength = WaveshapingTables::c_curveLength;

const double* source(int curve)
{
    return WaveshapingTables::s_SourceCurves[curve];
}

// The expanded table is one flat array with the curves one after another, so curve c starts at
// entry c times the curve length.
const WaveshapingTables::tEntry* expanded(int curve)
{
    return WaveshapingTables::s_WaveshapingTables + curve * kLength;
}

struct ThreeValues {
    double v0, v128, v255;
    // Multiplying a step by this sign makes it positive on a rising and on a falling curve alike,
    // so one comparison serves both.
    int direction; // +1 rising, -1 falling
};

// v[0], v[128], v[255] to six significant digits, and the direction.
const ThreeValues kTable[WaveshapingTables::c_numCurves] = {
    {-0.666199, 0, 0.649353, 1},          {-0.78421, 0.0201416, 0.783752, 1},
    {0.71751, 0.590828, 0.282882, -1},    {0.929762, 0.722334, 0.429824, -1},
    {0.987427, 0.972168, 0.930939, -1},   {0.525443, 0.663118, 0.859343, 1},
    {0.897338, 0.723971, 0.51581, -1},    {0.0409582, 0.163491, 0.758547, 1},
    {0.899302, 0.722343, 0.457151, -1},   {0.924589, 0.593216, 0.350634, -1},
    {0.326045, 0.591042, 0.899692, 1},    {0.905884, 0.576717, 0.380702, -1},
    {0.926662, 0.704593, 0.296368, -1},   {0.898191, 0.783931, 0.541046, -1},
    {0.527508, 0.66775, 0.843224, 1},     {0.000001573, 0.129294, 0.685762, 1},
    {0.849077, 0.636014, 0.260216, -1},   {0.712806, 0.531951, 0.360967, -1},
    {0.799667, 0.717048, 0.601703, -1},   {0.603483, 0.716597, 0.801055, 1},
    {0, 0.236716, 0.8, 1},                {-0.600719, 0.0108568, 0.620545, 1},
    {-8.68594, -5.18618, -0.519462, 1},   {-0.235159, 0.0000034109, 0.235159, 1},
    {0.837341, 0.714793, 0.422433, -1},   {0.634067, 0.334232, 0.179657, -1},
    {0.810072, 0.694335, 0.277002, -1},   {0.886926, 0.490996, 0.208153, -1},
    {0.811995, 0.611129, 0.340957, -1},   {0.736112, 0.491976, 0.262868, -1},
    {0.920806, 0.79874, 0.40748, -1},     {0.912255, 0.804379, 0.678239, -1},
    {0.0526353, 0.0954961, 0.340161, 1},  {0, 0.0709859, 0.499297, 1},
    {0.83704, 0.307453, 0.162635, -1},    {0.62405, 0.561949, 0.182288, -1},
    {0.500748, 0.15964, 0.126718, -1},    {0.0692194, 0.270517, 0.475479, 1},
    {0.818744, 0.682897, 0.60755, -1},    {-0.997271, -0.44184, 0.989739, 1},
};

// Curves that hold a plateau ("not strictly") and the clippers with flat ends.
bool mayHoldStill(int curve, int i)
{
    // Here i names the segment from sample i to i + 1, so the last one is kLength - 2. Curves 0
    // and 1 may rest only in their first and last segments, curves 31 and 36 from segment 240 on,
    // and curve 32 in its first sixteen.
    switch (curve) {
    case 0:
    case 1:
        return i == 0 || i == kLength - 2;
    case 31:
    case 36:
        return i >= 240;
    case 32:
        return i < 16;
    default:
        return false;
    }
}

bool sixDigitsEqual(double actual, double expected)
{
    // Rounding to six significant digits is off by at most 5e-6 of the value. The floor of 1e-6
    // keeps the tolerance above zero where the expected value is 0, so such a sample may differ by
    // 5e-12.
    return std::fabs(actual - expected) <= 5e-6 * std::max(std::fabs(expected), 1e-6);
}

class WaveshapingTablesTest : public ::testing::Test {
protected:
    void SetUp() override { korvane_test::startDSPOnce(); }
};

} // namespace

TEST_F(WaveshapingTablesTest, ExpansionHoldsEverySampleAndItsSlope)
{
    // Forty curves of 256 entries with two floats each: 40 x 256 x 8 = 81920 bytes.
    EXPECT_EQ(sizeof(WaveshapingTables::s_WaveshapingTables), 81920u);
    WaveshapingTables::init(); // a repeat gives the same table
    for (int c = 0; c < WaveshapingTables::c_numCurves; ++c) {
        const double* s = source(c);
        const WaveshapingTables::tEntry* e = expanded(c);
        for (int i = 0; i < kLength; ++i) {
            ASSERT_EQ(e[i].value, static_cast<float>(s[i])) << "curve " << c << " entry " << i;
            // The last sample has no successor, so it takes the slope of the segment before it:
            // entry 255 uses samples 254 and 255. This is what lets a read beyond the end go on in
            // a straight line.
            const int segment = std::min(i, kLength - 2);
            // The difference is taken in double and rounded once. Subtracting the already rounded
            // float values could give other last bits and fail the exact comparison.
            ASSERT_EQ(e[i].slope, static_cast<float>(s[segment + 1] - s[segment])) << "curve " << c << " entry " << i;
        }
        EXPECT_EQ(e[kLength - 1].slope, e[kLength - 2].slope);
    }
}

TEST_F(WaveshapingTablesTest, EveryCurveMeetsItsThreeValuesAndDirection)
{
    for (int c = 0; c < WaveshapingTables::c_numCurves; ++c) {
        const double* s = source(c);
        const ThreeValues& t = kTable[c];
        EXPECT_TRUE(sixDigitsEqual(s[0], t.v0)) << "curve " << c;
        EXPECT_TRUE(sixDigitsEqual(s[128], t.v128)) << "curve " << c;
        EXPECT_TRUE(sixDigitsEqual(s[255], t.v255)) << "curve " << c;
        for (int i = 0; i + 1 < kLength; ++i) {
            // Only the curves and segments named in mayHoldStill may have a step of zero;
            // elsewhere an equal neighbour is an error, and a step against the direction is one
            // everywhere.
            const double step = (s[i + 1] - s[i]) * t.direction;
            if (mayHoldStill(c, i))
                EXPECT_GE(step, 0.0) << "curve " << c << " at " << i;
            else
                EXPECT_GT(step, 0.0) << "curve " << c << " at " << i;
        }
    }
}

// A kink is a slope that changes abruptly from one segment to the next; the
// curves bend by at most a tenth of their steepest step per index.
TEST_F(WaveshapingTablesTest, NoCurveHasAKink)
{
    for (int c = 0; c < WaveshapingTables::c_numCurves; ++c) {
        const double* s = source(c);
        double steepest = 0.0;
        for (int i = 0; i + 1 < kLength; ++i)
            steepest = std::max(steepest, std::fabs(s[i + 1] - s[i]));
        // The second difference is the change of slope at sample i, and it is 0 on a straight
        // line. Measuring it against the steepest step makes the limit independent of the curve's
        // scale. The two end samples have only one neighbour and are left out.
        for (int i = 1; i + 1 < kLength; ++i)
            EXPECT_LE(std::fabs(s[i + 1] - 2.0 * s[i] + s[i - 1]), 0.1 * steepest) << "curve " << c << " at " << i;
    }
}

TEST_F(WaveshapingTablesTest, PedalCurvesKeepTheirFacts)
{
    const double* ts9 = source(0);
    EXPECT_EQ(ts9[128], 0.0);
    EXPECT_EQ(ts9[1], ts9[0]);
    EXPECT_EQ(ts9[255], ts9[254]);

    const double* mt2 = source(1);
    EXPECT_NEAR(mt2[126], -0.017333984, 1e-9);
    EXPECT_NEAR(mt2[127], 0.0014038089, 1e-9);
    EXPECT_EQ(mt2[1], mt2[0]);
    EXPECT_EQ(mt2[255], mt2[254]);

    EXPECT_NEAR(source(21)[128], 0.010856806, 1e-9);

    const double* fuzz = source(22);
    // Reads the curve at position 125.44 by linear interpolation, since the known value lies
    // between two samples.
    EXPECT_NEAR(fuzz[125] + 0.44 * (fuzz[126] - fuzz[125]), -5.29264, 1e-6);
    for (int i = 0; i < kLength; ++i)
        EXPECT_LT(fuzz[i], 0.0);

    const double* big = source(23);
    // The curve is odd about the point between samples 127 and 128, so 0 pairs with 255 and 127
    // with 128. No sample has to be zero itself.
    for (int i = 0; i < kLength; ++i)
        EXPECT_EQ(big[i], -big[kLength - 1 - i]) << i;
}

// Reading the expanded curves: exact at the samples, linear between them
// and continued linearly beyond both ends.
TEST_F(WaveshapingTablesTest, LookUpsReadTheCurveAndContinueItPastTheEnds)
{
    for (int c : {7, 15, 20}) { // rising curves
        const double* s = source(c);
        // The reader takes a plain float pointer to the first entry and finds values and slopes
        // alternating behind it.
        const float* curve = &expanded(c)->value;
        EXPECT_EQ(QZ::DSP::CurveLookup::read(curve, 255.0f), static_cast<float>(s[255])) << c;
        // Position 300 is 45 steps past the last sample, so the last slope is added 45 times;
        // below the start, -3 takes the first slope off three times.
        EXPECT_NEAR(QZ::DSP::CurveLookup::read(curve, 300.0f), s[255] + 45.0 * (s[255] - s[254]), 1e-5) << c;
        EXPECT_NEAR(QZ::DSP::CurveLookup::read(curve, -3.0f), s[0] - 3.0 * (s[1] - s[0]), 1e-6) << c;
        EXPECT_NEAR(QZ::DSP::CurveLookup::read(curve, 17.25f), s[17] + 0.25 * (s[18] - s[17]), 1e-6) << c;
    }
}

// The line form reads the same curves: at every curve's samples, between
// them, beyond both ends and at the entries' edges it stays within a few
// units in the last place of the curve's largest value of the read of the
// expanded table, and its vector read (three lanes) gives the scalar read's
// bits lane by lane.
TEST_F(WaveshapingTablesTest, LineFormReadsTheSameCurves)
{
    using QZ::DSP::CurveLookup;
    EXPECT_EQ(sizeof(WaveshapingTables::s_WaveshapingLines), 81920u);
    // The list covers both sides of the table, exact samples, and 253.99998, just under the edge
    // where the entry changes. The loop adds 64 uneven positions from 0.37 to about 251.1.
    std::vector<float> positions = {-40.0f, -1.0f, -0.5f, 0.0f, 0.25f, 1.0f, 127.5f, 128.0f,
                                    253.99998f, 254.0f, 254.5f, 255.0f, 255.5f, 300.0f};
    for (int i = 0; i < 64; ++i)
        positions.push_back(static_cast<float>(i) * 3.98f + 0.37f);
    for (int c = 0; c < WaveshapingTables::c_numCurves; ++c) {
        const float* curve = &expanded(c)->value;
        const float* lines = &WaveshapingTables::s_WaveshapingLines[c * kLength].intercept;
        double largest = 0.0;
        for (int i = 0; i < kLength; ++i)
            largest = std::max(largest, std::fabs(source(c)[i]));
        // The tolerance is tied to the curve's largest value and not to the value read, because a
        // read near zero can still carry the rounding of larger terms.
        const double tolerance = 8.0 * largest * std::numeric_limits<float>::epsilon();
        for (float u : positions) {
            const float line = CurveLookup::readLine(lines, u);
            // Beyond the ends the line's own slope carries the value out.
            const double reach = std::max({1.0, -static_cast<double>(u), u - 255.0});
            // Beyond the ends a rounding error in the slope grows with the distance, so the
            // tolerance grows too: 45 times at position 300, 40 times at -40, and once within the
            // table.
            EXPECT_NEAR(line, CurveLookup::read(curve, u), reach * tolerance) << "curve " << c << " at " << u;
            const float* three[3] = {lines, lines, lines};
            // The lanes get different positions so that a mix-up between them would show. The
            // fourth lane is only filler, as three tables are read.
            const QZ::DSP::Vec4 lanes = CurveLookup::readLinesThreeLanes(three, QZ::DSP::Vec4(u, 0.5f * u, 1.0f, 0.0f));
            EXPECT_EQ(lanes.lane(0), line) << "curve " << c << " at " << u;
            EXPECT_EQ(lanes.lane(1), CurveLookup::readLine(lines, 0.5f * u)) << "curve " << c << " at " << u;
            EXPECT_EQ(lanes.lane(2), CurveLookup::readLine(lines, 1.0f)) << "curve " << c;
        }
    }
}

}  // namespace WaveshapingTables_test
