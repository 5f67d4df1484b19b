// The spring reverb kernels (stereo and mono) on their shared spring model:
// sizes, the per-spring table, the decay law and a measured decay, static
// delays, smoothing, the notches and the mono kernel's input and output.
#include "DelayKernelRig.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/SpringReverbMono_DSP.h"
#include "dsp/src/SpringReverbStereo_DSP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SpringReverb_test {

using namespace korvane_test;
using Stereo = QZ::DSP::VANE_SPRINGREVERB_STEREO::SpringReverb;
using Mono = QZ::DSP::VANE_SPRINGREVERB_MONO::SpringReverb;
using QZ::DSP::Vec4;

namespace {

class SpringReverbTest : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }
};

// Seconds for the energy still to come to fall from -5 dB to -35 dB, times 2
// (the backward-integrated decay extrapolated to 60 dB).
double decayTime(const std::vector<float>& y, double fs)
{
    // rest[i] becomes the energy from sample i to the end. The extra last slot stays 0 and starts
    // the sum, so rest[0] exists even for an empty y.
    std::vector<double> rest(y.size() + 1, 0.0);
    for (size_t i = y.size(); i-- > 0;)
        rest[i] = rest[i + 1] + static_cast<double>(y[i]) * y[i];
    const auto crossing = [&](double dB) {
        for (size_t i = 0; i < y.size(); ++i) {
            if (10.0 * std::log10(rest[i] / rest[0]) < dB)
                return static_cast<double>(i) / fs;
        }
        // -1 marks a level that is not reached. For an all-zero y the ratio is 0/0, comparisons
        // with NaN are false and both calls give -1, so decayTime returns 0.
        return -1.0;
    };
    // The 30 dB between the two crossings, doubled, stand for 60 dB. Starting at -5 dB keeps the
    // very beginning of the response out of the slope.
    return 2.0 * (crossing(-35.0) - crossing(-5.0));
}

} // namespace

TEST_F(SpringReverbTest, RingAndLineSizesFollowTheRate)
{
    struct tCase {
        float fs;
        int32_t a, b;
    } cases[] = {{44100.0f, 256, 4096}, {48000.0f, 256, 4096}, {96000.0f, 512, 8192}};
    for (const tCase& c : cases) {
        EXPECT_EQ(Stereo::ringSizeFor(c.fs), c.a) << c.fs;
        EXPECT_EQ(Stereo::lineSizeFor(c.fs), c.b) << c.fs;
        // At 44.1 kHz this is 4 * (8 * 256 + 2 * 4096) = 40960 floats for stereo and half of that,
        // 20480, for mono.
        EXPECT_EQ(Stereo::storageFloatsFor(c.fs), 4u * (8u * c.a + 2u * c.b));
        EXPECT_EQ(Mono::storageFloatsFor(c.fs), 2u * (8u * c.a + 2u * c.b));
    }
}

TEST_F(SpringReverbTest, EachSpringHasItsLengthNotchAndDispersion)
{
    DelayRig<Stereo> rig(44100.0f);
    // The four length factors differ, while notch pitches and stage delays come in pairs: springs
    // 0 and 2 share theirs, and so do 1 and 3.
    const float factor[4] = {1.0f, 1.29f, 1.01f, 1.28f};
    const float notch[4] = {120.0f, 116.0f, 120.0f, 116.0f};
    const int32_t first[4] = {50, 66, 50, 66};
    const int32_t last[4] = {123, 160, 123, 160};
    for (int i = 0; i < 4; ++i) {
        const Stereo::CombFilter& spring = rig->spring(i);
        EXPECT_EQ(spring.getLengthFactor(), factor[i]);
        EXPECT_EQ(spring.getNotchPitch(), notch[i]);
        EXPECT_EQ(spring.getNotchDamping(), 0.9f);
        EXPECT_EQ(spring.stageDelay(0), first[i]) << i;
        EXPECT_EQ(spring.stageDelay(7), last[i]) << i;
        EXPECT_NEAR(spring.stageFraction(0), (i & 1) ? 0.15f : 0.715f, 1e-3f);
    }
}

TEST_F(SpringReverbTest, LoopGainsGiveTheReverbTime)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setParamReverbTime(0.5f);
    rig->setParamSpringLength(0.5f);
    rig.ticks(1);
    // By the law below, 0.5 gives 10^0.5 = 3.16 s, and length 0.5 gives a loop of 55.5 ms for
    // factor 1, so the gain is 10^(-3 * 55.5 / 3162) = 0.886. Factor 1.29 makes the loop 71.6 ms
    // and the gain 0.855.
    const float expected[4] = {0.886f, 0.855f, 0.885f, 0.856f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rig->feedbackGain(i), expected[i], 1e-3f) << i;
    // The law: a loop of L_i ms falls by 60 dB in 10^(3x - 1) s.
    for (float x : {0.0f, 1.0f}) {
        for (float length : {0.0f, 1.0f}) {
            rig->setParamReverbTime(x);
            rig->setParamSpringLength(length);
            rig.ticks(1);
            const double seconds = std::pow(10.0, 3.0 * x - 1.0);
            for (int i = 0; i < 4; ++i) {
                const double loopMs = (1.0 + 109.0 * length) * rig->spring(i).getLengthFactor();
                const double gain = std::pow(10.0, -3.0 * loopMs / (1000.0 * seconds));
                // The absolute 1e-6 matters for the smallest gains: with x 0 and length 1, factor
                // 1.29 gives 141.9 ms in 0.1 s, a gain of about 5.5e-5, whose relative tolerance
                // would be only 1.1e-7.
                EXPECT_NEAR(rig->feedbackGain(i), gain, 2e-3 * gain + 1e-6) << x << " " << length;
            }
        }
    }
}

TEST_F(SpringReverbTest, AnImpulseDecaysInAboutTheReverbTime)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setParamReverb(1.0f); // springs only
    rig.ticks(20);
    // After 4 s a decay of 3.16 s per 60 dB is about 76 dB down, so cutting the response there
    // hardly moves the -35 dB crossing.
    const int frames = 4 * 44100;
    const tStereo out = rig.run(impulse(frames), std::vector<float>(frames, 0.0f));
    const double t60 = decayTime(out.left, 44100.0);
    EXPECT_GT(t60, 0.85 * 3.16); // 2.93 s: the damping shortens, the all-passes lengthen the loop
    EXPECT_LT(t60, 1.15 * 3.16);
    EXPECT_EQ(energy(out.right), 0.0); // the right springs got nothing
}

TEST_F(SpringReverbTest, StaticDelaysAreHalfEachSpring)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setParamSpringLength(1.0f);
    rig.ticks(20);
    // At length 1 the base loop is 110 ms, or 4851 samples. Half of it times the factor, cut to
    // whole samples, gives these values: 4851 * 1.29 / 2 = 3128.9 becomes 3128.
    const float expected[4] = {2425.0f, 3128.0f, 2449.0f, 3104.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig->target(Stereo::eStaticDelayLanes + i), expected[i]) << i;
        EXPECT_EQ(rig->current(Stereo::eStaticDelayLanes + i), expected[i]) << i;
    }
    EXPECT_LT(expected[1], static_cast<float>(rig->lineSize()));
}

TEST_F(SpringReverbTest, HighDampingActsAtOnceTheRestRamps)
{
    DelayRig<Stereo> rig(44100.0f);
    rig.ticks(20);
    EXPECT_EQ(rig->rampTicks(), 7);
    rig->setParamHighDamping(1.0f); // 2637 Hz
    rig->setParamBass(0.0f);        // 14917 Hz
    rig->setParamReverb(0.2f);      // wet 0.04
    rig.ticks(1);
    EXPECT_NEAR(rig->highDampingCoefficient(), 2637.0f * 6.283f / 44100.0f, 1e-3f);
    EXPECT_NE(rig->current(Stereo::eBassLane), rig->target(Stereo::eBassLane));
    // 14917 * 6.283 / 44100 is about 2.13, so the target shows the upper limit of 0.99 instead.
    EXPECT_EQ(rig->target(Stereo::eBassLane), 0.99f);
    EXPECT_NEAR(rig->target(Stereo::eWetLane), 0.04f, 1e-7f);
    // Seven more ticks complete the ramp. The exact comparisons need it to land on the target
    // itself, not just close to it.
    rig.ticks(7);
    EXPECT_EQ(rig->current(Stereo::eBassLane), 0.99f);
    EXPECT_EQ(rig->current(Stereo::eWetLane), rig->target(Stereo::eWetLane));
}

TEST_F(SpringReverbTest, NotchesSitNearTheirFrequenciesAndAreDeep)
{
    DelayRig<Stereo> rig(44100.0f);
    const Vec4 f(rig->notchCoefficient(0), rig->notchCoefficient(1), rig->notchCoefficient(2), rig->notchCoefficient(3));
    // The damping of 0.2 is chosen here, while the coefficients come from the kernel. Measuring
    // lanes 0 and 1 is enough, since springs 2 and 3 have the same two notch pitches.
    const Vec4 d(0.2f);
    double lowest[2] = {1e9, 1e9};
    double where[2] = {0.0, 0.0};
    for (double hz = 1800.0; hz <= 3000.0; hz += 5.0) {
        // The filter state is declared per frequency, so no tone rings on into the next
        // measurement.
        Vec4 a, b;
        double in = 0.0, out[2] = {0.0, 0.0};
        for (int n = 0; n < 6000; ++n) {
            const float x = static_cast<float>(std::sin(2.0 * M_PI * hz * n / 44100.0));
            const Vec4 s = Stereo::notch(Vec4(x), a, b, f, d);
            if (n >= 3000) {
                in += x * x;
                out[0] += s.lane(0) * s.lane(0);
                out[1] += s.lane(1) * s.lane(1);
            }
        }
        for (int k = 0; k < 2; ++k) {
            const double gain = std::sqrt(out[k] / in);
            if (gain < lowest[k]) {
                lowest[k] = gain;
                where[k] = hz;
            }
        }
    }
    // Pitches 120 and 116, taken as semitones, are a factor of 1.26 apart, and so are 2681 and
    // 2123 Hz.
    EXPECT_NEAR(where[0], 2681.0, 30.0);
    EXPECT_NEAR(where[1], 2123.0, 30.0);
    EXPECT_LT(20.0 * std::log10(lowest[0]), -20.0);
    EXPECT_LT(20.0 * std::log10(lowest[1]), -20.0);
}

TEST_F(SpringReverbTest, WetGainMixesDryAndSprings)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setParamReverb(0.0f);
    rig.ticks(20);
    const std::vector<float> x = noise(2048);
    const tStereo dry = rig.run(x);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(dry.left[i], x[i]);
    rig->setParamReverb(0.5f);
    rig.ticks(20);
    // The wet gain is the square of the parameter: 0.5 gives 0.25, as 0.2 gives 0.04 in the ramp
    // test.
    EXPECT_EQ(rig->current(Stereo::eWetLane), 0.25f);
}

TEST_F(SpringReverbTest, ResumeAndRateChangesEmptyTheSprings)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setParamReverb(1.0f);
    // At 1.0 the law gives 100 s, so springs that were not emptied would still ring throughout the
    // 8192 silent samples.
    rig->setParamReverbTime(1.0f);
    rig.ticks(20);
    rig.run(noise(4096));
    rig->resume();
    EXPECT_EQ(peak(rig.silence(8192).left), 0.0f);

    // Fill the springs again, as otherwise the silence after the rate change would prove nothing.
    rig.run(noise(4096));
    rig.setRate(48000.0f, 128);
    EXPECT_EQ(peak(rig.silence(8192).left), 0.0f);
    EXPECT_EQ(rig->rampTicks(), 8);
}

TEST_F(SpringReverbTest, MonoKernelHoldsItsInputAndGivesTheSpringsOnly)
{
    EXPECT_EQ(Mono::heldInput(6000.0f, 6000.0f), 10000.0f);
    EXPECT_EQ(Mono::heldInput(-8000.0f, -3000.0f), -10000.0f);
    // The sum is held to +-10000, and NaN has to come out as a finite value too: once inside a
    // feedback loop it would not leave again.
    EXPECT_EQ(Mono::heldInput(std::nanf(""), 0.0f), -10000.0f);
    EXPECT_EQ(Mono::heldInput(INFINITY, 0.0f), 10000.0f);
    EXPECT_EQ(Mono::heldInput(-INFINITY, 0.0f), -10000.0f);
    EXPECT_EQ(Mono::heldInput(0.25f, -0.5f), -0.25f);

    DelayRig<Mono> rig(44100.0f);
    rig->setParamReverb(1.0f);
    rig.ticks(20);
    const std::vector<float> a = noise(4096, 0.5f, 7);
    const std::vector<float> b = noise(4096, 0.5f, 8);
    const tStereo out = rig.run(a, b);
    EXPECT_EQ(out.left, out.right);
    // Rules out that the two outputs match only because both are silent.
    EXPECT_GT(energy(out.left), 1.0);
    // The springs see the sum: one input alone with twice the level sounds the same.
    DelayRig<Mono> same(44100.0f);
    same->setParamReverb(1.0f);
    same.ticks(20);
    std::vector<float> sum(4096);
    for (int i = 0; i < 4096; ++i)
        sum[i] = a[i] + b[i];
    const tStereo alone = same.run(sum, std::vector<float>(4096, 0.0f));
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR(alone.left[i], out.left[i], 1e-5f);
    // Wet 0: nothing at all (the owner mixes the dry signal).
    rig->setParamReverb(0.0f);
    rig.ticks(20);
    EXPECT_EQ(peak(rig.run(noise(2048)).left), 0.0f);
}

TEST_F(SpringReverbTest, WithoutStorageTheSpringsAreSilent)
{
    DelayRig<Stereo> rig(44100.0f);
    rig->setStorage(nullptr, 0);
    rig->updateRateDependantValues(); // the springs are placed again, without memory
    EXPECT_FALSE(rig->hasSprings());
    // At 1.0 no dry signal is mixed in, so exact silence here is a statement about the springs.
    rig->setParamReverb(1.0f);
    rig.ticks(20);
    EXPECT_EQ(peak(rig.run(noise(2048)).left), 0.0f);
}

}  // namespace SpringReverb_test
