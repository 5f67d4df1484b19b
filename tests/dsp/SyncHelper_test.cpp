/*
 * Checks a tempo-synced phase that runs from -1 to 1 in each cycle. A tempo call sets the
 * increment per sample, a position call places the phase on the beat by a jump or a glide in small
 * steps, and advance() adds increment and glide and wraps the result. The tests write the public
 * members directly, so whatever a call depends on, such as the sync flag or the sample rate, is
 * set before it.
 */
#include "dsp/src/SyncHelper_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace SyncHelper_test {

using QZ::DSP::SyncHelper;

namespace {

// One cycle per beat makes the phase follow the fraction of the beat position alone.
SyncHelper syncedHelper(bool glide)
{
    SyncHelper h;
    h.setSampleRate(48000.0f);
    h.m_bSynced = true;
    h.m_fCyclesPerBeat = 1.0f;
    h.m_bGlide = glide;
    return h;
}

} // namespace

TEST(SyncHelper, ConstructionDefaults)
{
    const SyncHelper h;
    EXPECT_EQ(h.getTimeInfoAspects(), 3u);
    EXPECT_EQ(h.m_fFreeRate, -5.0f);
    EXPECT_EQ(h.m_fBeatsPerSecond, 2.0f);
    EXPECT_FALSE(h.m_bSynced);
    EXPECT_EQ(h.m_fPhase, 0.0f);
}

TEST(SyncHelper, TempoSetsIncrementOnlyWhileSynced)
{
    SyncHelper h;
    h.setSampleRate(48000.0f);
    h.m_fCyclesPerBeat = 0.5f;
    h.onBPMChanged(90.0);
    EXPECT_FLOAT_EQ(h.m_fBeatsPerSecond, 1.5f);
    // The tempo is stored even while not synced, but the increment stays 0.
    EXPECT_EQ(h.m_fPhaseIncrement, 0.0f);
    h.m_bSynced = true;
    h.onBPMChanged(120.0);
    // 2 beats/s * 0.5 cycles/beat = 1 Hz = 2 phase units per second.
    EXPECT_FLOAT_EQ(h.m_fPhaseIncrement, 2.0f / 48000.0f);
}

TEST(SyncHelper, PositionJumpsWithoutGlide)
{
    // A fraction f of the beat maps to 2f up to 0.5 and to 2f - 2 above it: 2.75 gives 1.5 - 2 =
    // -0.5. Negative positions count from the beat below, so -0.25 has the fraction 0.75.
    struct { double position; float phase; } cases[] = {
        {2.25, 0.5f}, {2.75, -0.5f}, {0.0, 0.0f}, {3.5, 1.0f}, {-0.25, -0.5f}, {1000.125, 0.25f},
    };
    for (const auto& c : cases) {
        SyncHelper h = syncedHelper(false);
        h.m_fPhase = 0.3f;
        h.onPositionChanged(c.position, true);
        EXPECT_FLOAT_EQ(h.m_fPhase, c.phase) << c.position;
    }
}

TEST(SyncHelper, PositionIgnoredWhenNotSyncedPlayingOrHolding)
{
    SyncHelper notSynced = syncedHelper(false);
    notSynced.m_bSynced = false;
    SyncHelper stopped = syncedHelper(false);
    SyncHelper holding = syncedHelper(false);
    holding.m_bHold = true;
    for (SyncHelper* h : {&notSynced, &stopped, &holding}) {
        h->m_fPhase = 0.3f;
        // Only the stopped helper is told that the host is not playing.
        h->onPositionChanged(2.25, h != &stopped);
        EXPECT_EQ(h->m_fPhase, 0.3f);
        EXPECT_FALSE(h->m_bGliding);
    }
}

TEST(SyncHelper, BrokenPositionLeavesThePhaseAlone)
{
    SyncHelper h = syncedHelper(true);
    h.m_fPhase = 0.3f;
    h.onPositionChanged(std::numeric_limits<double>::quiet_NaN(), true);
    h.onPositionChanged(std::numeric_limits<double>::infinity(), true);
    EXPECT_EQ(h.m_fPhase, 0.3f);
    EXPECT_FALSE(h.m_bGliding);
}

TEST(SyncHelper, GlideTakesTheShorterWayRound)
{
    SyncHelper h = syncedHelper(true);
    h.m_fPhase = 0.9f;
    h.onPositionChanged(2.55, true); // target 2 * 0.55 - 2 = -0.9
    ASSERT_TRUE(h.m_bGliding);
    // The direct way from 0.9 to -0.9 is -1.8; across the wrap it is -1.8 + 2 = 0.2, which takes
    // 0.2 / 0.0002 = 1000 steps. Float rounding may shift the count by one.
    EXPECT_NEAR(h.m_fRemainingGlide, 0.2f, 1e-5f);
    EXPECT_NEAR(static_cast<double>(h.m_uGlideStepsLeft), 1000.0, 1.0);
    EXPECT_EQ(h.m_fGlideStep, 0.0002f);

    // Without increment, the glide alone carries the phase to the target,
    // across the wrap from +1 to -1, then stops.
    h.m_fPhaseIncrement = 0.0f;
    float previous = h.m_fPhase;
    for (int i = 0; i < 1100; ++i) {
        const float p = h.advance();
        EXPECT_GE(p, -1.0f);
        EXPECT_LE(p, 1.0f);
        if (h.m_bGliding) {
            float step = p - previous;
            // At the wrap the raw difference is about -1.9998, and adding 2 gives back the step of
            // 0.0002.
            if (step < -1.0f)
                step += 2.0f;
            EXPECT_NEAR(step, 0.0002f, 1e-5f) << i;
        }
        previous = p;
    }
    EXPECT_FALSE(h.m_bGliding);
    EXPECT_NEAR(h.m_fPhase, -0.9f, 1e-4f);
}

TEST(SyncHelper, GlideDownwardAndTinyCorrections)
{
    SyncHelper h = syncedHelper(true);
    h.m_fPhase = 0.5f;
    h.onPositionChanged(0.1, true); // target 0.2: e = -0.3
    ASSERT_TRUE(h.m_bGliding);
    EXPECT_EQ(h.m_fGlideStep, -0.0002f);
    // 0.3 / 0.0002 = 1500 steps, downward because this way is shorter than the one across the
    // wrap.
    EXPECT_NEAR(static_cast<double>(h.m_uGlideStepsLeft), 1500.0, 1.0);

    SyncHelper tiny = syncedHelper(true);
    tiny.m_fPhase = 0.2f;
    tiny.onPositionChanged(0.10001, true); // under one step: jump
    EXPECT_FALSE(tiny.m_bGliding);
    EXPECT_NEAR(tiny.m_fPhase, 0.20002f, 2e-5f); // b = position + 100 in float: steps of 7.6e-6
}

TEST(SyncHelper, AdvanceWrapsAndAddsOffset)
{
    SyncHelper h = syncedHelper(false);
    h.m_fPhaseIncrement = 0.25f;
    h.m_fPhase = 0.8f;
    EXPECT_FLOAT_EQ(h.advance(), -0.95f);
    h.m_fPhaseOffset = 0.5f;
    h.m_fPhase = 0.6f;
    h.m_fPhaseIncrement = 0.0f;
    EXPECT_FLOAT_EQ(h.advance(), -0.9f); // 0.6 + 0.5 folded
    // The offset goes into the returned value only; the stored phase keeps its place.
    EXPECT_FLOAT_EQ(h.m_fPhase, 0.6f);
    // A free-running phase stays in range for a long time.
    h.m_fPhaseIncrement = 0.0123f;
    for (int i = 0; i < 100000; ++i) {
        const float p = h.advance();
        ASSERT_GT(p, -1.0f - 1e-6f);
        ASSERT_LE(p, 1.0f);
    }
}

TEST(SyncHelper, AnyStepKeepsThePhaseInRangeInBoundedTime)
{
    // Taking off 2 again and again would not end for 1e30, where subtracting 2 leaves a float
    // unchanged. A NaN phase would fail the range checks below as well.
    const float steps[] = {1e30f, -1e30f, 3.75f, -3.75f, 1e7f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float step : steps) {
        SyncHelper h = syncedHelper(false);
        h.m_fPhaseIncrement = step;
        for (int i = 0; i < 10; ++i) {
            h.advance();
            ASSERT_GE(h.m_fPhase, -1.0f) << step;
            ASSERT_LT(h.m_fPhase, 1.0f) << step;
        }
    }
    SyncHelper h = syncedHelper(false);
    h.m_fPhaseIncrement = 3.75f; // 1 7/8 cycles per step
    h.m_fPhase = 0.0f;
    // 3.75 less two turns of 2 units each is -0.25.
    EXPECT_FLOAT_EQ(h.advance(), -0.25f);
}

TEST(SyncHelper, TempoAtOrBelowZeroIsIgnored)
{
    SyncHelper h = syncedHelper(false);
    h.onBPMChanged(90.0);
    // A rejected tempo must leave both the beats per second and the increment from 90 bpm in
    // place.
    const float increment = h.m_fPhaseIncrement;
    for (const double bpm : {0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        h.onBPMChanged(bpm);
        EXPECT_FLOAT_EQ(h.m_fBeatsPerSecond, 1.5f) << bpm;
        EXPECT_EQ(h.m_fPhaseIncrement, increment) << bpm;
    }
}

}  // namespace SyncHelper_test
