/*
 * Checks the clock that counts a ramp's control periods and the four- and eight-lane ramps built
 * on it. Targets are stored first; the next tick() turns them into per-step increments, and
 * advance() then moves the lanes one step at a time. The event tick() returns tells whether a ramp
 * started, is running, ended, landed at once or is idle. Timing comes out right only if each
 * tick() is followed by a full period of advance() calls, because the clock counts ticks, not
 * steps.
 */
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/RampClock_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ParamRamp_test {

using namespace QZ::DSP;

namespace {

// Runs `periods` control periods of `period` steps each: a tick, then the
// steps; returns the event of the last tick.
template <class Ramp>
RampClock::eEvent runPeriods(Ramp& ramp, int periods, int period)
{
    // Stays eIdle if no period is run. The steps follow the tick, so runPeriods(ramp, 3, 128)
    // returns the third tick's event with 384 steps done.
    RampClock::eEvent last = RampClock::eIdle;
    for (int p = 0; p < periods; ++p) {
        last = ramp.tick();
        for (int s = 0; s < period; ++s)
            ramp.advance();
    }
    return last;
}

} // namespace

TEST(RampClock, TicksPerRampAtCommonRatesAndLengths)
{
    struct Case {
        double seconds;
        float rate;
        int32_t period;
        int32_t ticks;
    };
    // Ticks are seconds * rate / period, rounded to nearest: 0.02 * 44100 / 128 = 6.89 gives 7,
    // 0.01 * 44100 / 128 = 3.45 gives 3, and 0.02 * 48000 / 128 = 7.5 gives 8. An infinite rate
    // saturates at the largest int32_t.
    const Case cases[] = {
        {0.02, 44100.0f, 128, 7},   {0.02, 48000.0f, 128, 8},  {0.02, 96000.0f, 128, 15},
        {0.02, 44100.0f, 64, 14},   {0.05, 44100.0f, 128, 17}, {0.05, 48000.0f, 128, 19},
        {0.01, 44100.0f, 128, 3},   {0.04, 96000.0f, 128, 30}, {0.02, 192000.0f, 128, 30},
        // Below one tick the ramp still lasts one tick.
        {0.02, 2000.0f, 128, 1},    {0.02, 44100.0f, 4096, 1}, {0.0, 44100.0f, 128, 1},
        // Rates and periods that are not set yet, or broken.
        {0.02, 0.0f, 128, 1},       {0.02, 44100.0f, 0, 1},    {0.02, -44100.0f, 128, 1},
        {0.02, std::numeric_limits<float>::quiet_NaN(), 128, 1},
        {0.02, std::numeric_limits<float>::infinity(), 128, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RampClock::ticksFor(c.seconds, c.rate, c.period), c.ticks)
            << c.seconds << " s at " << c.rate << " Hz, period " << c.period;
}

TEST(RampClock, FactorSpreadsTheRampOverEveryStep)
{
    RampClock clock;
    clock.setDuration(0.02, 44100.0f, 128);
    EXPECT_EQ(clock.length(), 7);
    // 7 ticks of 128 steps make 896, so a lane adding 1/896 of its distance per step arrives just
    // as the last period ends.
    EXPECT_EQ(clock.factor(), 1.0f / 896.0f);
    clock.setDuration(0.02, 44100.0f, 128, 4); // per oversampled sub-step
    EXPECT_EQ(clock.length(), 7);
    // Sub-steps make the steps finer, not the ramp longer: 7 * 128 * 4 = 3584.
    EXPECT_EQ(clock.factor(), 1.0f / 3584.0f);
    clock.setLength(0, 128); // never shorter than a tick
    EXPECT_EQ(clock.length(), 1);
    EXPECT_EQ(clock.factor(), 1.0f / 128.0f);
    // A period of 0 leaves no steps to divide by, and the factor becomes 0 rather than infinite.
    clock.setLength(5, 0);
    EXPECT_EQ(clock.factor(), 0.0f);
}

TEST(RampClock, CountdownEndsOnceAndIdleNeverEnds)
{
    RampClock clock;
    clock.setLength(3, 128);
    EXPECT_FALSE(clock.countDown()); // idle
    clock.start(true);
    EXPECT_FALSE(clock.countDown());
    EXPECT_FALSE(clock.countDown());
    EXPECT_TRUE(clock.countDown());
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(clock.countDown());
    EXPECT_EQ(clock.ticksLeft(), 0);

    // Nothing moving: a running countdown goes on, an idle one stays idle.
    clock.start(true);
    clock.countDown();
    clock.start(false);
    EXPECT_EQ(clock.ticksLeft(), 2);
    // ... unless the owner wants the end to run anyway, one tick later.
    clock.startAtLeastOneTick(false);
    // The 2 ticks left were cut to 1, so the very next countDown() reports the end.
    EXPECT_TRUE(clock.countDown());
    clock.startAtLeastOneTick(true);
    EXPECT_EQ(clock.ticksLeft(), 3);
}

TEST(RampClock, StartRequestIsTakenOnce)
{
    RampClock clock;
    EXPECT_FALSE(clock.takeStartRequest());
    clock.requestStart();
    EXPECT_TRUE(clock.isStartRequested());
    EXPECT_TRUE(clock.takeStartRequest());
    EXPECT_FALSE(clock.takeStartRequest());
}

TEST(RampClock, IncrementJumpsBelowTheSnapThreshold)
{
    float inc = 5.0f;
    float current = 0.0f;
    // (1 - 0) / 896: squared 1.25e-6, a ramp.
    EXPECT_EQ(rampIncrement(inc, 1.0f, current, 1.0f / 896.0f), (1.0f / 896.0f) * (1.0f / 896.0f));
    // The return value is the increment squared, or 0 for a jump, so a caller can tell from it
    // whether the lane moves.
    EXPECT_EQ(inc, 1.0f / 896.0f);
    EXPECT_EQ(current, 0.0f);

    // A step of 3e-8 squares to 9e-16 < 1e-15: jump.
    current = 0.0f;
    EXPECT_EQ(rampIncrement(inc, 3e-8f, current, 1.0f), 0.0f);
    // A jump writes the target into current and zeroes the increment, so later steps add nothing.
    EXPECT_EQ(inc, 0.0f);
    EXPECT_EQ(current, 3e-8f);
    // 3.2e-8 squares to 1.024e-15: a ramp.
    current = 0.0f;
    EXPECT_GT(rampIncrement(inc, 3.2e-8f, current, 1.0f), 0.0f);
    EXPECT_EQ(current, 0.0f);

    // With the cabinet's threshold of 1e-25 the same small step ramps.
    current = 0.0f;
    EXPECT_GT(rampIncrement(inc, 3e-8f, current, 1.0f, 1e-25), 0.0f);
    EXPECT_EQ(inc, 3e-8f);
}

TEST(ParamRamp, RampLastsTheRampLengthAndLandsExactly)
{
    ParamRamp4 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 128);
    ramp.setTarget(0, 1.0f);
    ramp.setTarget(2, -0.5f);

    EXPECT_EQ(ramp.tick(), RampClock::eStarted);
    for (int p = 1; p <= 7; ++p) {
        for (int s = 0; s < 128; ++s)
            ramp.advance();
        // Adding a rounded increment 128 times per period lets float error build up, hence the
        // tolerance; the exact target is written by the ending tick.
        EXPECT_NEAR(ramp.currentLane(0), p / 7.0f, 3e-5f) << p;
        EXPECT_NEAR(ramp.currentLane(2), -0.5f * p / 7.0f, 3e-5f) << p;
        EXPECT_EQ(ramp.currentLane(1), 0.0f);
        if (p < 7) {
            EXPECT_EQ(ramp.tick(), RampClock::eRunning) << p;
        }
    }
    // The tick after 7 x 128 samples ends the ramp on the targets.
    EXPECT_EQ(ramp.tick(), RampClock::eEnded);
    EXPECT_EQ(ramp.currentLane(0), 1.0f);
    EXPECT_EQ(ramp.currentLane(2), -0.5f);
    EXPECT_EQ(ramp.step(0).lane(0), 0.0f);
    EXPECT_EQ(runPeriods(ramp, 3, 128), RampClock::eIdle);
    EXPECT_EQ(ramp.currentLane(0), 1.0f);
}

TEST(ParamRamp, RampLengthFollowsRateAndSubSteps)
{
    struct Case {
        float rate;
        int subSteps;
        int ticks;
    };
    for (const Case c : {Case{48000.0f, 1, 8}, Case{96000.0f, 1, 15}, Case{44100.0f, 4, 7}, Case{1000.0f, 1, 1}}) {
        ParamRamp4 ramp;
        ramp.clear();
        ramp.setDuration(0.02, c.rate, 128, c.subSteps);
        ramp.setTarget(3, 2.0f);
        ASSERT_EQ(ramp.tick(), RampClock::eStarted);
        // The starting tick opens the first period, so counting begins at 1, and the ending tick
        // is left out.
        int ticks = 1;
        for (;;) {
            for (int s = 0; s < 128 * c.subSteps; ++s)
                ramp.advance();
            if (ramp.tick() == RampClock::eEnded)
                break;
            ++ticks;
            ASSERT_LT(ticks, 100);
        }
        EXPECT_EQ(ticks, c.ticks) << c.rate;
        EXPECT_EQ(ramp.currentLane(3), 2.0f);
    }
}

TEST(ParamRamp, TinyChangesLandAtOnceWithoutStartingARamp)
{
    ParamRamp8 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 128); // factor 1/896
    ramp.setTarget(6, 1e-5f);              // step 1.1e-8, squared 1.2e-16
    EXPECT_EQ(ramp.tick(), RampClock::eLanded);
    EXPECT_EQ(ramp.currentLane(6), 1e-5f);
    EXPECT_EQ(ramp.clock().ticksLeft(), 0);
    EXPECT_EQ(ramp.tick(), RampClock::eIdle);

    // The cabinet's finer threshold ramps the same change.
    ramp.setSnapThreshold(1e-25);
    ramp.setTarget(6, 2e-5f);
    EXPECT_EQ(ramp.tick(), RampClock::eStarted);
    EXPECT_EQ(ramp.currentLane(6), 1e-5f);
}

TEST(ParamRamp, LanesRampIndependentlyAcrossBothVectors)
{
    ParamRamp8 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 48000.0f, 128); // 8 ticks
    const float targets[8] = {1.0f, 0.0f, -2.0f, 1e-6f, 0.25f, 0.0f, 4.0f, -1.0f};
    for (int l = 0; l < 8; ++l)
        ramp.setTargetOnly(l, targets[l]);
    ramp.requestStart();
    // Four of 8 periods are 512 of 1024 steps. Lane 3 would need a step of 1e-6 / 1024, about
    // 1e-9, whose square lies below the snap threshold of 1e-15, so it landed in the first tick.
    EXPECT_EQ(runPeriods(ramp, 4, 128), RampClock::eRunning);
    // Half way: every moving lane is at half its target; the tiny one landed.
    for (int l = 0; l < 8; ++l) {
        if (l == 3)
            EXPECT_EQ(ramp.currentLane(l), 1e-6f);
        else
            EXPECT_NEAR(ramp.currentLane(l), 0.5f * targets[l], 1e-5f) << l;
    }
    EXPECT_EQ(runPeriods(ramp, 5, 128), RampClock::eEnded);
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(ramp.currentLane(l), targets[l]) << l;
}

TEST(ParamRamp, NewTargetDuringARampStartsOverFromTheValueReached)
{
    ParamRamp4 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 128);
    ramp.setTarget(0, 1.0f);
    runPeriods(ramp, 3, 128); // 3/7 of the way
    const float reached = ramp.currentLane(0);
    ramp.setTarget(0, 0.0f);
    EXPECT_EQ(ramp.tick(), RampClock::eStarted);
    EXPECT_EQ(ramp.currentLane(0), reached); // no jump
    // The countdown restarts at the full 7 ticks instead of going on with the rest of the old
    // ramp.
    EXPECT_EQ(ramp.clock().ticksLeft(), 7);
    ramp.advance();
    EXPECT_NEAR(ramp.currentLane(0), reached - reached / 896.0f, 1e-7f);
    for (int s = 1; s < 128; ++s)
        ramp.advance();
    EXPECT_EQ(runPeriods(ramp, 6, 128), RampClock::eRunning);
    EXPECT_EQ(ramp.tick(), RampClock::eEnded);
    EXPECT_EQ(ramp.currentLane(0), 0.0f);
}

TEST(ParamRamp, ResumeFadesInFromZero)
{
    ParamRamp4 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 128);
    ramp.setTarget(1, 0.8f);
    // One starting, six running and one ending tick finish the ramp; the ninth finds it idle.
    runPeriods(ramp, 9, 128);
    ASSERT_EQ(ramp.currentLane(1), 0.8f);

    // Overwrites the current values but keeps the 0.8 target. As no new target is written, the
    // start has to be requested explicitly.
    ramp.setCurrent(0.0f);
    ramp.requestStart();
    EXPECT_EQ(ramp.tick(), RampClock::eStarted);
    ramp.advance();
    EXPECT_FLOAT_EQ(ramp.currentLane(1), 0.8f / 896.0f);
}

TEST(ParamRamp, WithoutARateEveryChangeLandsAtOnce)
{
    ParamRamp4 ramp;
    ramp.clear(); // factor 0 until the rate is known
    ramp.setTarget(0, 0.7f);
    // A factor of 0 makes the increment 0, whose square is below the snap threshold, so the value
    // jumps to its target.
    EXPECT_EQ(ramp.tick(), RampClock::eLanded);
    EXPECT_EQ(ramp.currentLane(0), 0.7f);
}

TEST(ParamRamp, SingleLaneWritesKeepTheOtherLanes)
{
    ParamRamp8 ramp;
    ramp.clear();
    ramp.setCurrent(0.5f);
    ramp.setCurrentLane(5, -3.0f);
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(ramp.currentLane(l), l == 5 ? -3.0f : 0.5f) << l;
    // land() copies the targets into the current values, and after clear() those targets are 0.
    ramp.land();
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(ramp.currentLane(l), 0.0f) << l;
}

}  // namespace ParamRamp_test
