/*
 * Checks a table of powers of two and the lookups built on it. Entry i holds 2^(i/60 - 20) for i
 * from 0 to 2400, together with the difference to the next entry. A lookup takes a fractional
 * index and interpolates with that difference, and the pitch and decibel conversions turn their
 * argument into such an index. The tests go from the stored entries through the index limits to
 * the conversions.
 */
#include "dsp/src/ExpTable_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ExpTable_test {

using QZ::DSP::ExpTable;

namespace {
const ExpTable::tEntry* table() { return ExpTable::m_fExpTable; }
}

TEST(ExpTable, EntriesFollowTheirDefinition)
{
    EXPECT_EQ(table()[0].value, 9.5367431640625e-07f);
    EXPECT_EQ(table()[1200].value, 1.0f);
    EXPECT_EQ(table()[2400].value, 1048576.0f);
    EXPECT_EQ(table()[2400].delta, 0.0f);
    for (int i = 1; i <= 2400; ++i)
        ASSERT_EQ(table()[i].value, static_cast<float>(std::pow(2.0, i * (1.0 / 60.0) - 20.0))) << i;
    for (int i = 0; i < 2400; ++i)
        ASSERT_EQ(table()[i].delta, table()[i + 1].value - table()[i].value) << i;
    // One octave is 60 entries.
    EXPECT_EQ(table()[1260].value, 2.0f);
    EXPECT_EQ(table()[1140].value, 0.5f);
}

TEST(ExpTable, LookupLimitsAndInterpolation)
{
    EXPECT_EQ(ExpTable::getValue(0.0f), 9.5367431640625e-07f);
    EXPECT_EQ(ExpTable::getValue(1200.0f), 1.0f);
    EXPECT_EQ(ExpTable::getValue(2400.0f), 1048576.0f);
    EXPECT_EQ(ExpTable::getValue(2400.5f), 1048576.0f);
    // The integer part of -0.5 is 0, so entry 0 is extrapolated downwards with fraction -0.5 and
    // index -1 is not read.
    EXPECT_EQ(ExpTable::getValue(-0.5f), table()[0].value - 0.5f * table()[0].delta);
    EXPECT_EQ(ExpTable::getValue(-1.0f), 0.0f);
    EXPECT_EQ(ExpTable::getValue(2399.999f), table()[2399].value + (2399.999f - 2399.0f) * table()[2399].delta);
    for (int i : {0, 17, 1199, 1200, 2000, 2399})
        EXPECT_FLOAT_EQ(ExpTable::getValue(i + 0.5f), 0.5f * (table()[i].value + table()[i + 1].value)) << i;
}

TEST(ExpTable, BrokenIndicesStayInTheTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ExpTable::getValue(nan), 0.0f);
    EXPECT_EQ(ExpTable::getValue(-nan), 0.0f);
    EXPECT_EQ(ExpTable::getValue(inf), 1048576.0f);
    EXPECT_EQ(ExpTable::getValue(-inf), 0.0f);
    // 3e9 is beyond the int32 range, so the index has to be limited before any conversion to
    // int32.
    EXPECT_EQ(ExpTable::getValue(3e9f), 1048576.0f);
    EXPECT_EQ(ExpTable::getValue(-3e9f), 0.0f);
    EXPECT_EQ(ExpTable::getGainFromDB(nan), 0.0f);
    EXPECT_EQ(ExpTable::getFreqFromPitch(1e30f), 1048576.0f);
}

TEST(ExpTable, PitchesAndDecibels)
{
    EXPECT_EQ(ExpTable::kPitchOffset, 1381.881591796875f);
    // Five entries make a semitone: pitch 69 gives index 5 * 69 + 1381.88 = 1726.88, which is
    // 526.88 / 60 = 8.781 octaves above 1, or 440.
    EXPECT_NEAR(ExpTable::getFreqFromPitch(69.0f), 440.0f, 0.01f);
    EXPECT_NEAR(ExpTable::getFreqFromPitch(57.0f), 220.0f, 0.005f);
    EXPECT_NEAR(ExpTable::getFreqFromPitch(60.0f), 261.6256f, 0.01f);
    EXPECT_EQ(ExpTable::getGainFromDB(0.0f), 1.0f);
    EXPECT_NEAR(ExpTable::getGainFromDB(-20.0f), 0.1f, 1e-5f);
    EXPECT_NEAR(ExpTable::getGainFromDB(6.0206f), 2.0f, 1e-4f);
    // The table starts at 2^-20, about -120.4 dB, so -121 dB falls before entry 0 and gives 0.
    EXPECT_EQ(ExpTable::getGainFromDB(-121.0f), 0.0f);
    // Interpolation error stays well below 0.01 dB over the audible range.
    for (float dB = -100.0f; dB <= 20.0f; dB += 0.37f)
        EXPECT_NEAR(20.0 * std::log10(ExpTable::getGainFromDB(dB)), dB, 0.01) << dB;
}

}  // namespace ExpTable_test
