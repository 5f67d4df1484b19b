/*
 * Checks two 11 by 11 coefficient tables, F and d, and the bilinear interpolation between their
 * entries. Rows follow resonance and columns follow frequency as a share of half the sample rate.
 * One function turns resonance into a row offset and fraction, another turns pitch into a column
 * and fraction, and a third blends the four surrounding entries into F and d. The tests take each
 * stage alone, including broken input, and then chain all three.
 */
#include "dsp/src/FilterTable_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

#include <gtest/gtest.h>

#include <limits>

namespace FilterTable_test {

using QZ::DSP::c_arrFilter_d;
using QZ::DSP::c_arrFilter_F;
using QZ::DSP::FilterTable;

TEST(FilterTable, TablesHoldTheirCornerValues)
{
    EXPECT_EQ(c_arrFilter_F[0], 0.0f);
    EXPECT_EQ(c_arrFilter_F[1], 0.28179f);
    // Entries are stored row by row, so row r, column c is at 11 * r + c, and 120 is the last
    // entry.
    EXPECT_EQ(c_arrFilter_F[11 * 9 + 2], 0.6f);
    EXPECT_EQ(c_arrFilter_F[11 * 10 + 9], 1.97538f);
    EXPECT_EQ(c_arrFilter_F[120], 1.0f);
    EXPECT_EQ(c_arrFilter_d[0], 2.0f);
    EXPECT_EQ(c_arrFilter_d[11 * 4 + 5], 0.9806f);
    EXPECT_EQ(c_arrFilter_d[11 * 10 + 3], 0.0f);
    EXPECT_EQ(c_arrFilter_d[120], 1.0f);
    for (int r = 0; r <= 10; ++r) {
        EXPECT_EQ(c_arrFilter_F[11 * r], 0.0f) << r;        // column 0: F = 0
        EXPECT_EQ(c_arrFilter_F[11 * r + 10], 1.0f) << r;   // column 10: F = 1
        EXPECT_EQ(c_arrFilter_d[11 * r + 10], 1.0f) << r;
    }
}

TEST(FilterTable, RowPositions)
{
    // Resonance times 10 is the row position, and the offset is the row times 11: 0.95 gives 9.5,
    // hence offset 99 and fraction 0.5. Full resonance is row 9 with fraction 1, not row 10, so
    // that the following row always exists for the interpolation.
    struct { float resonance; int32_t offset; float fraction; } cases[] = {
        {0.5f, 55, 0.0f}, {0.0f, 0, 0.0f}, {1.0f, 99, 1.0f}, {3.0f, 99, 1.0f}, {-0.2f, 0, 0.0f},
        {0.95f, 99, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
        {std::numeric_limits<float>::infinity(), 99, 1.0f}, {-1e30f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        // No case expects -7, so an output left unwritten shows up as a failure.
        int32_t offset = -7;
        float fraction = -7.0f;
        FilterTable::getNotchFiltResCoeffs(c.resonance, offset, fraction);
        EXPECT_EQ(offset, c.offset) << c.resonance;
        EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.resonance;
    }
    int32_t offset = 0;
    float fraction = 0.0f;
    FilterTable::getNotchFiltResCoeffs(0.69f, offset, fraction);
    EXPECT_EQ(offset, 66);
    EXPECT_NEAR(fraction, 0.9f, 1e-5f);
}

TEST(FilterTable, ColumnPositions)
{
    // Multiplying a frequency by 2 / rate makes half the sample rate 1.0, which corresponds to
    // column 10.
    const float scale = 2.0f / 44100.0f;
    int32_t column = -1;
    float fraction = -1.0f;
    // 69 = 440 Hz: 440 / 22050 = 0.01995 of the reference, column 0.
    FilterTable::getNotchFiltPitchCoeffs(69.0f, column, fraction, scale);
    EXPECT_EQ(column, 0);
    EXPECT_NEAR(fraction, 10.0f * 440.0f / 22050.0f, 1e-4f);

    // A pitch at 11025 Hz (a quarter of the sample rate) sits at column 5.
    const float quarter = QZ::DSP::ExpTable::getFreqFromPitch(123.0f); // about 9956 Hz
    FilterTable::getNotchFiltPitchCoeffs(123.0f, column, fraction, scale);
    // 9956 Hz is 10 * 9956 / 22050 = 4.515 columns, so the fraction is cut off and column 4 is
    // expected.
    EXPECT_EQ(column, static_cast<int32_t>(10.0f * quarter * scale));

    // As with the rows, the upper end is column 9 with fraction 1. Zero, negative and NaN
    // positions go to column 0 with fraction 0.
    struct { float pitch; float scale; int32_t column; float fraction; } limits[] = {
        {140.0f, scale, 9, 1.0f},          // above half the sample rate (26.6 kHz)
        {69.0f, 1.0f, 9, 1.0f},            // scale puts 440 Hz far beyond 1.0
        {69.0f, 1.0f / 430.0f, 9, 1.0f},   // just above the reference
        {1e30f, scale, 9, 1.0f},
        {-1e30f, scale, 0, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), scale, 0, 0.0f},
        {69.0f, -scale, 0, 0.0f},
        {69.0f, std::numeric_limits<float>::infinity(), 9, 1.0f},
    };
    for (const auto& c : limits) {
        FilterTable::getNotchFiltPitchCoeffs(c.pitch, column, fraction, c.scale);
        EXPECT_EQ(column, c.column) << c.pitch << " " << c.scale;
        EXPECT_EQ(fraction, c.fraction) << c.pitch << " " << c.scale;
    }
}

TEST(FilterTable, Interpolation)
{
    float F = -1.0f, d = -1.0f;
    // Column 9 and row 9, both with fraction 1, together reach the last entry, row 10 and column
    // 10.
    FilterTable::calcNotchFiltCoeffs(9, 1.0f, 99, 1.0f, F, d);
    EXPECT_EQ(F, 1.0f);
    EXPECT_EQ(d, 1.0f);
    FilterTable::calcNotchFiltCoeffs(0, 0.0f, 0, 0.0f, F, d);
    EXPECT_EQ(F, 0.0f);
    EXPECT_EQ(d, 2.0f);
    // Entry (row 4, column 5) exactly.
    FilterTable::calcNotchFiltCoeffs(5, 0.0f, 44, 0.0f, F, d);
    EXPECT_EQ(F, 0.94503f);
    EXPECT_EQ(d, 0.9806f);
    // Midway between four entries: their mean.
    FilterTable::calcNotchFiltCoeffs(2, 0.5f, 33, 0.5f, F, d);
    // Column 2.5 and row 3.5 (offset 33 is row 3) weight columns 2 and 3 of rows 3 and 4 by 0.25
    // each.
    EXPECT_FLOAT_EQ(F, 0.25f * (0.50324f + 0.68189f + 0.52349f + 0.71124f));
    EXPECT_FLOAT_EQ(d, 0.25f * (1.24241f + 1.16103f + 1.0866f + 1.03954f));
    // Positions from nowhere stay inside the tables.
    FilterTable::calcNotchFiltCoeffs(1000, 7.0f, 1000, std::numeric_limits<float>::quiet_NaN(), F, d);
    EXPECT_EQ(F, 1.0f);
    EXPECT_EQ(d, 1.0f); // row 9 (offset 99), column 10 (column 9 + fraction 1)
    FilterTable::calcNotchFiltCoeffs(-5, -1.0f, -50, -1.0f, F, d);
    EXPECT_EQ(F, 0.0f);
    EXPECT_EQ(d, 2.0f);
}

TEST(FilterTable, PositionsChainedIntoInterpolation)
{
    int32_t column = 0, rowOffset = 0;
    float cf = 0.0f, rf = 0.0f, F = 0.0f, d = 0.0f;
    FilterTable::getNotchFiltResCoeffs(0.0f, rowOffset, rf);
    // Pitch 200 is about 850 kHz, far above the 24 kHz reference, so the column position is held
    // at its upper end.
    FilterTable::getNotchFiltPitchCoeffs(200.0f, column, cf, 2.0f / 48000.0f);
    FilterTable::calcNotchFiltCoeffs(column, cf, rowOffset, rf, F, d);
    EXPECT_EQ(F, 1.0f); // column 10 of row 0
    EXPECT_EQ(d, 1.0f);
}

}  // namespace FilterTable_test
