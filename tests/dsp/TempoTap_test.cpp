/*
 * Checks how a tempo is derived from the times of taps. A tap joins the open sequence or, once
 * that has expired, starts a new one. The mean interval, in whole milliseconds, gives the tempo
 * and also decides how long the sequence stays open. All tests but the last pass the times in
 * nanoseconds themselves, so their results do not depend on the real clock.
 */
#include "dsp/src/TempoTap_DSP.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace TempoTap_test {

using QZ::DSP::TempoTap;

namespace {
constexpr uint64_t ms(uint64_t m) { return m * 1000000u; }
constexpr uint64_t kStart = 5000000000u; // some time after system start
} // namespace

TEST(TempoTap, ThreeTapsGiveTheirTempo)
{
    TempoTap tap(1);
    EXPECT_EQ(tap.getNumValidTaps(), 0u);
    EXPECT_FALSE(tap.hasReliableTempo());
    EXPECT_FALSE(tap.isInTapProcessAt(kStart));
    for (uint64_t t : {0u, 500u, 1000u})
        tap.onTapAt(kStart + ms(t));
    EXPECT_EQ(tap.getNumValidTaps(), 3u);
    EXPECT_TRUE(tap.hasReliableTempo());
    EXPECT_EQ(tap.getTappedTimeInMS(), 500u);
    EXPECT_EQ(tap.getTappedTempo(), 120.0);
    EXPECT_EQ(tap.getMSTillTapExpires(), 1000.0);
    // The sequence stays open for 2 * 500 = 1000 ms after the last tap at 1000 ms, so 1999 is
    // still inside and 2000 is not.
    EXPECT_EQ(tap.getTapExpiresFactor(), 2.0);
    EXPECT_EQ(tap.calcBPM(250), 240.0);

    EXPECT_TRUE(tap.isInTapProcessAt(kStart + ms(1999)));
    EXPECT_FALSE(tap.isInTapProcessAt(kStart + ms(2000)));
    tap.onTapAt(kStart + ms(2000)); // expired: a new sequence
    EXPECT_EQ(tap.getNumValidTaps(), 1u);
    EXPECT_FALSE(tap.hasReliableTempo());
}

TEST(TempoTap, AverageIsTruncatedToWholeMilliseconds)
{
    TempoTap tap(1);
    tap.onTapAt(kStart);
    tap.onTapAt(kStart + ms(333) + 999999);
    tap.onTapAt(kStart + ms(667) + 500000);
    EXPECT_EQ(tap.getTappedTimeInMS(), 333u); // 667 / 2
    EXPECT_DOUBLE_EQ(tap.getTappedTempo(), 60000.0 / 333.0);
}

TEST(TempoTap, SingleTapStaysOpenUntilTheMinimumTempo)
{
    TempoTap metronome(40);
    // One tap gives no interval yet, so the limit comes from the minimum tempo: 60000 / 40 = 1500
    // ms, with 1500 itself still inside.
    metronome.onTapAt(kStart);
    EXPECT_TRUE(metronome.isInTapProcessAt(kStart));
    EXPECT_TRUE(metronome.isInTapProcessAt(kStart + ms(1500)));
    EXPECT_FALSE(metronome.isInTapProcessAt(kStart + ms(1501)));
    EXPECT_EQ(metronome.getMSTillTapExpires(), 0.0);

    TempoTap delay(1);
    delay.onTapAt(kStart);
    EXPECT_TRUE(delay.isInTapProcessAt(kStart + ms(60000)));
    EXPECT_FALSE(delay.isInTapProcessAt(kStart + ms(60001)));
}

TEST(TempoTap, ZeroIntervalGivesNoTempo)
{
    TempoTap tap(1);
    tap.onTapAt(kStart);
    tap.onTapAt(kStart + 400000); // 0.4 ms later
    EXPECT_EQ(tap.getNumValidTaps(), 2u);
    EXPECT_EQ(tap.getTappedTimeInMS(), 0u);
    // An interval under 1 ms is cut to 0, and 60000 / 0 must not become a tempo.
    EXPECT_FALSE(tap.hasReliableTempo());
    EXPECT_EQ(tap.getTappedTempo(), 0.0);
    EXPECT_EQ(tap.getMSTillTapExpires(), 0.0);
    EXPECT_EQ(tap.calcBPM(0), 0.0);
    // No tempo, so the sequence is closed: the next tap starts a new one.
    EXPECT_FALSE(tap.isInTapProcessAt(kStart + ms(5)));
    tap.onTapAt(kStart + ms(500));
    EXPECT_EQ(tap.getNumValidTaps(), 1u);
}

TEST(TempoTap, ClockGoingBackwardsDoesNotBreak)
{
    TempoTap tap(1);
    tap.onTapAt(kStart + ms(1000));
    EXPECT_TRUE(tap.isInTapProcessAt(kStart)); // earlier "now": 0 ms since
    // In unsigned time an earlier value minus a later one would wrap to a huge interval; the
    // result has to be 0 instead.
    tap.onTapAt(kStart);
    EXPECT_EQ(tap.getTappedTimeInMS(), 0u);
}

TEST(TempoTap, RealClockTaps)
{
    TempoTap tap(40);
    tap.onTap();
    EXPECT_TRUE(tap.isInTapProcess());
    tap.onTap();
    // Only the count is checked, as the real gap is unknown; it has to stay within 1500 ms for the
    // second tap to join.
    EXPECT_EQ(tap.getNumValidTaps(), 2u);
}

}  // namespace TempoTap_test
