/*
 * Checks the static tick conversions of Timer with fixed numbers, then times a short sleep with a
 * started and stopped instance.
 */
#include "gp/src/Common/Timer_GP.h"

#include <gtest/gtest.h>

#include <thread>

namespace Timer_test {

using QZ::GP::Timer;

TEST(Timer, ConversionsTruncateIn64BitArithmetic)
{
    EXPECT_EQ(Timer::getTicksPerSec(), 1000000000ull);
    EXPECT_EQ(Timer::convertTicksToMS(1500000000ull), 1500ull);
    // The difference is 3999999 ticks, one short of 4 ms, so truncation gives 3.
    EXPECT_EQ(Timer::getShortDurationAsMS(2000000ull, 6000000ull - 1), 3ull);
    EXPECT_EQ(Timer::getDuration(10, 25), 15ull);
    const uint64_t big = (1ull << 32) + 7;
    // The short form keeps the low 32 bits: 2^32 + 7 comes back as 7.
    EXPECT_EQ(Timer::getShortDuration(100, 100 + big), 7u);
    // Above 2^64 / 1000 ticks the product wraps.
    const uint64_t wrap = (~0ull / 1000) + 1;
    // The wrapped product is only 384, which divides down to 0 ms.
    EXPECT_LT(Timer::convertTicksToMS(wrap), wrap / 1000000);
}

TEST(Timer, MeasuresAMonotonicNanosecondClock)
{
    Timer t;
    EXPECT_EQ(t.getShortDurationAsMS(), 0ull);
    t.doStart();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    t.doStop();
    EXPECT_GE(t.getStopTicks(), t.getStartTicks());
    EXPECT_GE(t.getShortDurationAsMS(), 3ull);
    EXPECT_LT(t.getShortDurationAsMS(), 1000ull);
    const uint64_t a = Timer::getCurrentTicks();
    const uint64_t b = Timer::getCurrentTicks();
    EXPECT_GE(b, a);
}

}  // namespace Timer_test
