/*
 * Checks the compressor pedal's knob laws, its feedback gain control and its parameter ramps. The
 * gain state c lowers the signal by 1 - c, and the detector reads the signal after that reduction,
 * so a steady input settles at a balance that the tests work out separately. Each test sets up a
 * pedal, runs constant, sine or silent blocks through it and reads the gain state, ramp lanes or
 * output.
 */
#include "dsp/src/CompressorPedal_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CompressorPedal_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

// The resume comes last, after all five knobs are set, so each test starts from a fresh state with
// its own settings.
void setUpPedal(CompressorPedal& p, float volume, float sustain, float threshold, float attack, float release)
{
    startKernel(p, 44100.0f);
    p.setParamVolume(volume);
    p.setParamSustain(sustain);
    p.setParamThreshold(threshold);
    p.setParamAttack(attack);
    p.setParamRelease(release);
    p.resume();
}

// One knob position x, given to all five knobs at once, and the value each law must produce there.
struct LawCase {
    float x;
    float volume, sustain, threshold, attackHz, releaseHz;
};

class CompressorPedalLaws : public ::testing::TestWithParam<LawCase> {};

TEST_P(CompressorPedalLaws, SettersMapTheNormalisedValue)
{
    const LawCase& c = GetParam();
    CompressorPedal p;
    setUpPedal(p, c.x, c.x, c.x, c.x, c.x);
    // The volume law gives 0 at x = 0, where a relative tolerance would shrink to nothing, so this
    // one is absolute.
    EXPECT_NEAR(p.getVolumeGain(), c.volume, 1e-4f);
    EXPECT_NEAR(p.getSustainGain(), c.sustain, c.sustain * 1e-5f);
    EXPECT_NEAR(p.getThresholdGain(), c.threshold, c.threshold * 2e-4f);
    const float angular = 6.283f / 44100.0f;
    // A corner in Hz becomes a per-sample coefficient: 106.10 x 6.283 / 44100 is about 0.0151.
    // That corner is a time constant of 1.5 ms, and the slowest release, 0.0079577 Hz, is one of
    // 20 s.
    EXPECT_NEAR(p.getAttackCoefficient(), c.attackHz * angular, c.attackHz * angular * 2e-4f);
    EXPECT_NEAR(p.getReleaseCoefficient(), c.releaseHz * angular, c.releaseHz * angular * 2e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompressorPedalLaws,
                         ::testing::Values(LawCase{0.0f, 0.0f, 4.488f, 171.8162f, 106.10f, 1.5915f},
                                           LawCase{0.5f, 0.4065f, 24.378f, 17.18162f, 12.995f, 0.11254f},
                                           LawCase{1.0f, 0.813f, 84.048f, 1.718162f, 1.5915f, 0.0079577f}));

TEST(CompressorPedal, StartsFromSilenceAfterResume)
{
    CompressorPedal p;
    setUpPedal(p, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f);
    KernelRunner runner = runnerFor(p);
    const Stereo out = runner.run(both(constant(256, 0.01f)));
    // The input is 0.01 from the first sample on, so a zero here comes from the output gain
    // starting at zero.
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_EQ(out.right[0], 0.0f);
    EXPECT_GT(out.left[255], 0.0f);
}

TEST(CompressorPedal, SettlesWhereTheGainStateEqualsTheSquaredExcess)
{
    // Detector gain 24.378 x 1.7182 = 41.886; DC 0.11 reads 4.607 x (1 - c):
    // above the knee 3.926, so c settles at the root of c = (4.607 (1 - c) - 3.926)^2.
    CompressorPedal p;
    setUpPedal(p, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f);
    KernelRunner runner = runnerFor(p);
    const Stereo out = runner.run(both(constant(44100, 0.11f)));
    const double drive = 0.11 * p.getSustainGain() * p.getThresholdGain();
    double lo = 0.0, hi = 1.0;
    // Bisection for the balance point. As c rises the squared excess can only fall, so there is a
    // single crossing: lo moves up while the excess is still larger than c, otherwise hi comes
    // down. It ends near 0.085.
    for (int i = 0; i < 60; ++i) {
        const double c = 0.5 * (lo + hi);
        const double excess = std::clamp(drive * (1.0 - c) - 3.926, 0.0, 1.0);
        (excess * excess > c ? lo : hi) = c;
    }
    EXPECT_NEAR(p.getGainState(), lo, 1e-4);
    // Makes sure the settings really compress; with a root near 0 the comparison above would prove
    // little.
    EXPECT_GT(lo, 0.05);
    // The output is the input x sustain gain x volume gain x (1 - c).
    EXPECT_NEAR(out.left.back(), 0.11 * p.getSustainGain() * p.getVolumeGain() * (1.0 - lo), 1e-4);
}

TEST(CompressorPedal, BelowTheKneeTheGainStateRelaxesTowardZero)
{
    CompressorPedal p;
    setUpPedal(p, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f); // detector gain 4.488 x 17.18 = 77.1
    KernelRunner runner = runnerFor(p);
    // Reads 3.86: c falls from 1 with the release time constant of 0.1 s.
    Stereo out = runner.run(both(constant(44100, 0.05f)));
    // One second is ten time constants, which leaves exp(-10), about 4.5e-5. The next second takes
    // it to about 2e-9, below the 1e-8 asked for.
    EXPECT_NEAR(p.getGainState(), std::exp(-10.0f), 2e-6f);
    out = runner.run(both(constant(44100, 0.05f)));
    EXPECT_LT(p.getGainState(), 1e-8f);
    EXPECT_NEAR(out.left.back(), 0.05f * p.getSustainGain() * p.getVolumeGain(), 1e-5f);
}

TEST(CompressorPedal, VolumeZeroSilencesTheOutputButNotTheDetector)
{
    CompressorPedal p;
    // The detector gain is 84.048 x 1.718, about 144, so a 0.9 sine drives it far above the knee
    // of 3.926.
    setUpPedal(p, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
    KernelRunner runner = runnerFor(p);
    const Stereo out = runner.run(both(sine(44100, 200.0, 0.9)));
    EXPECT_EQ(peak(out.left), 0.0f);
    EXPECT_GT(p.getGainState(), 0.3f);
}

TEST(CompressorPedal, ChangesRampOver896SamplesAt44100)
{
    CompressorPedal p;
    setUpPedal(p, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    KernelRunner runner = runnerFor(p);
    runner.run(Stereo(128 * 8)); // the fade-in from resume ends
    p.setParamVolume(1.0f);
    runner.run(Stereo(128 * 3));
    // Only three of the seven ramp ticks have passed, so lane 2 must lie strictly between the old
    // and the new gain.
    const float halfway = p.getRamp().currentLane(2);
    runner.run(Stereo(128 * 5)); // the seventh tick after the start lands
    const float target = p.getSustainGain() * p.getVolumeGain();
    EXPECT_GT(halfway, p.getSustainGain() * 0.4065f);
    EXPECT_LT(halfway, target);
    // Exact equality is intended: the ramp must land on its target, not merely come close.
    EXPECT_EQ(p.getRamp().currentLane(2), target);
    EXPECT_EQ(p.getRamp().currentLane(3), target);
    // Lane 0 holds the detector gain, which has no volume in it, so the volume change must leave
    // it alone.
    EXPECT_EQ(p.getRamp().currentLane(0), p.getSustainGain() * p.getThresholdGain());
}

} // namespace

}  // namespace CompressorPedal_test
