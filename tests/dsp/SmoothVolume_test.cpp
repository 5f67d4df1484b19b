/*
 * Checks the volume pedal's gain: the level law, the table that turns dB into gain, and the ramps
 * between gains. Most tests feed a constant 1, so the output is the gain itself and single samples
 * can be checked against ramp positions. A changed parameter is taken up at a control tick, and
 * the ramp runs for a whole number of ticks.
 */
#include "dsp/src/SmoothVolume_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SmoothVolume_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// Puts the four parameters at 0.5, a level of -20 dB, and resumes last, so the first run begins
// with a fade from silence.
void setUpVolume(SmoothVolume& v, float fs, int period = 128)
{
    startKernel(v, fs, period);
    for (auto setter : {&SmoothVolume::setParamPedal, &SmoothVolume::setParamVolume, &SmoothVolume::setParamMin,
                        &SmoothVolume::setParamMid})
        (v.*setter)(0.5f);
    v.resume();
}

// Four knob positions and the level they should give; half goes to setParamMid.
struct LevelCase {
    const char* what;
    float pedal, volume, minimum, half;
    float dB;
};

class SmoothVolumeLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SmoothVolumeLevel, FollowsTheTravelLawThroughTheTable)
{
    const LevelCase& c = GetParam();
    SmoothVolume v;
    setUpVolume(v, 44100.0f);
    v.setParamPedal(c.pedal);
    v.setParamVolume(c.volume);
    v.setParamMin(c.minimum);
    v.setParamMid(c.half);
    EXPECT_NEAR(v.getLevelDB(), c.dB, 1e-4f);
    // The settled gain is 10^(dB/20), to the table's precision.
    KernelRunner runner = runnerFor(v);
    // 4096 samples are 32 ticks, well past the 7-tick fade, so the last sample shows the settled
    // gain.
    const Stereo out = runner.run(both(constant(4096, 0.001f)));
    const double expected = 0.001 * std::pow(10.0, c.dB / 20.0);
    EXPECT_NEAR(out.left.back(), expected, expected * 1e-4);
    EXPECT_EQ(out.right.back(), out.left.back());
}

// The levels fit a parabola through heel, half travel and toe. Volume gives 40v - 20 dB at the toe
// and Min adds 80m - 80 dB at the heel. With points -80, 0 and 0 dB, travel 0.75 reaches +10 dB,
// above the toe; with -80, -80 and 0, travel 0.25 dips to -90.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmoothVolumeLevel,
    ::testing::Values(LevelCase{"defaults", 0.5f, 0.5f, 0.5f, 0.5f, -20.0f},
                      LevelCase{"toe gives Volume", 1.0f, 0.8f, 0.5f, 0.2f, 12.0f},
                      LevelCase{"heel gives Volume + Min", 0.0f, 0.8f, 0.5f, 0.9f, -28.0f},
                      LevelCase{"half travel at Half 0 % is the heel", 0.5f, 0.5f, 0.25f, 0.0f, -60.0f},
                      LevelCase{"half travel at Half 100 % is the toe", 0.5f, 0.5f, 0.25f, 1.0f, 0.0f},
                      LevelCase{"overshoot above the toe", 0.75f, 0.5f, 0.0f, 1.0f, 10.0f},
                      LevelCase{"overshoot below the heel", 0.25f, 0.5f, 0.0f, 0.0f, -90.0f},
                      LevelCase{"lowest", 0.25f, 0.0f, 0.0f, 0.0f, -110.0f},
                      LevelCase{"highest", 0.75f, 1.0f, 0.0f, 1.0f, 30.0f}));

// Runs DC 1 (the output is the gain itself) until the defaults have settled
// at 0.1, then moves the pedal to the toe (gain exactly 1).
Stereo rampToToe(SmoothVolume& v, KernelRunner& runner)
{
    // 20 ticks outlast the longest ramp used here, 15 ticks at 96 kHz.
    runner.run(both(constant(128 * 20, 1.0f)));
    v.setParamPedal(1.0f);
    return runner.run(both(constant(128 * 20, 1.0f)));
}

TEST(SmoothVolume, ARampTakesTwentyMillisecondsInWholeTicks)
{
    // 0.02 s x rate / 128 gives 6.89, 7.5 and 15 ticks, hence 7, 8 and 15.
    for (auto [fs, ticks] : {std::pair{44100.0f, 7}, std::pair{48000.0f, 8}, std::pair{96000.0f, 15}}) {
        SmoothVolume v;
        setUpVolume(v, fs);
        KernelRunner runner = runnerFor(v);
        const Stereo out = rampToToe(v, runner);
        EXPECT_EQ(v.getRamp().clock().length(), ticks) << fs;
        const int end = ticks * 128;
        // Linear from 0.1 (the table's 0.1000146) towards 1, landing exactly
        // on 1 at the tick that ends the ramp.
        const float from = SmoothVolume::gainForLevel(-20.0f);
        // The first sample already includes one step: at 44.1 kHz about 0.1 + 0.9 / 896. Index end
        // / 2 - 1 has therefore taken half the steps.
        EXPECT_NEAR(out.left[0], from + (1.0f - from) / end, 1e-7f) << fs;
        EXPECT_NEAR(out.left[end / 2 - 1], (from + 1.0f) / 2.0f, 1e-5f) << fs;
        // Added steps need not sum to exactly 1; the tick after the last ramp sample sets the
        // target itself.
        EXPECT_NE(out.left[end - 1], 1.0f) << fs;
        EXPECT_EQ(out.left[end], 1.0f) << fs;
        EXPECT_EQ(out.left.back(), 1.0f) << fs;
    }
}

TEST(SmoothVolume, ResumeFadesInFromSilence)
{
    SmoothVolume v;
    setUpVolume(v, 44100.0f);
    KernelRunner runner = runnerFor(v);
    const float target = SmoothVolume::gainForLevel(-20.0f);
    const Stereo out = runner.run(both(constant(2048, 1.0f)));
    // 896 is 7 ticks of 128 samples, so the fade's first sample is one step above zero.
    EXPECT_NEAR(out.left[0], target / 896.0f, 1e-10f);
    EXPECT_NEAR(out.left[447], target / 2.0f, 1e-6f);
    EXPECT_EQ(out.left[896], target);
    // Again after a later resume, from the running level.
    v.resume();
    const Stereo again = runner.run(both(constant(1024, 1.0f)));
    // One step above zero again, although the gain stood at its target before resume().
    EXPECT_NEAR(again.left[0], target / 896.0f, 1e-10f);
}

TEST(SmoothVolume, AChangeTooSmallToRampTakesEffectAtTheNextTick)
{
    SmoothVolume v;
    setUpVolume(v, 44100.0f);
    KernelRunner runner = runnerFor(v);
    runner.run(both(constant(128 * 10, 1.0f)));
    v.setParamPedal(0.500001f); // about 5e-10 per sample over 896 samples
    const Stereo out = runner.run(both(constant(128, 1.0f)));
    // The first sample has the whole new gain; the next check shows that it really differs from
    // the old one.
    EXPECT_EQ(out.left[0], v.gainForLevel(v.getLevelDB()));
    EXPECT_NE(out.left[0], v.gainForLevel(-20.0f));
}

TEST(SmoothVolume, ANewChangeDuringARampStartsFromTheGainReached)
{
    SmoothVolume v;
    setUpVolume(v, 44100.0f);
    KernelRunner runner = runnerFor(v);
    const Stereo first = rampToToe(v, runner);
    (void)first;
    v.setParamPedal(0.5f);
    // Two of seven ticks bring the gain from 1 down to about 0.74, where the next ramp has to
    // start. A jump to either target would give 0.1 or 1.
    runner.run(both(constant(256, 1.0f)));
    v.setParamPedal(1.0f);
    const Stereo out = runner.run(both(constant(128 * 8, 1.0f)));
    EXPECT_GT(out.left[0], 0.1f);
    EXPECT_LT(out.left[0], 1.0f);
    // The new ramp takes its full seven ticks, not what was left of the interrupted one.
    EXPECT_EQ(out.left[896], 1.0f);
}

TEST(SmoothVolume, LeftAndRightCarryTheSameGain)
{
    SmoothVolume v;
    setUpVolume(v, 44100.0f);
    KernelRunner runner = runnerFor(v);
    Stereo in = both(sine(3000, 440.0, 0.5));
    // Inverting one side makes the channels differ, so copying left to right would fail.
    for (float& r : in.right)
        r = -r;
    const Stereo out = runner.run(in);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out.left[i], -out.right[i]);
}

TEST(SmoothVolume, APeriodLongerThanTheRampStillRampsInOneTick)
{
    SmoothVolume v;
    // 20 ms is 441 samples here, about 0.11 of a period, which would round to no ticks at all; the
    // length is held at one or more.
    setUpVolume(v, 22050.0f, 4096);
    EXPECT_EQ(v.getRamp().clock().length(), 0); // taken up at the first tick
    KernelRunner runner = runnerFor(v, 4096);
    const Stereo out = runner.run(both(constant(8192, 1.0f)));
    EXPECT_EQ(v.getRamp().clock().length(), 1);
    // The single tick spreads the ramp over all 4096 samples, so half the gain is reached after
    // 2048.
    EXPECT_NEAR(out.left[2047], SmoothVolume::gainForLevel(-20.0f) / 2.0f, 1e-6f);
    EXPECT_EQ(out.left[4096], SmoothVolume::gainForLevel(-20.0f));
}

} // namespace

}  // namespace SmoothVolume_test
