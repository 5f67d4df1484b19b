#include "dsp/src/TubeCompressor_DSP.h"

#include "dsp/src/ExpTable_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TubeCompressor_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

struct TubeSettings {
    float drive = 0.5f;     // 0 dB
    float input = 0.5f;     // 0 dB
    float output = 0.5f;    // 0 dB
    float threshold = 0.5f; // -30 dB
    float ratio = 1.0f;
    float knee = 0.0f;      // 1 dB
    float dynamic = 0.0f;   // 0 dB
    float attack = 0.0f;    // fastest smoother
    float release = 1.0f;   // the peak hardly decays
};

void setUpTube(TubeCompressor& t, const TubeSettings& s, float fs = 44100.0f)
{
    startKernel(t, fs);
    t.setDrive(s.drive);
    t.setInputGain(s.input);
    t.setOutputGain(s.output);
    t.setThreshold(s.threshold);
    t.setRatio(s.ratio);
    t.setKnee(s.knee);
    t.setDynamic(s.dynamic);
    t.setAttack(s.attack);
    t.setRelease(s.release);
    t.resume();
}

TEST(TubeCompressor, SoftClipHasUnitySlopeAndJoinsTwoAtFour)
{
    EXPECT_EQ(TubeCompressor::clip(0.0f), 0.0f);
    EXPECT_EQ(TubeCompressor::clip(1.0f), 0.875f);
    EXPECT_EQ(TubeCompressor::clip(-1.0f), -0.875f);
    EXPECT_EQ(TubeCompressor::clip(3.999f), 3.999f * (1.0f - 3.999f / 8.0f));
    for (float x : {4.0f, 5.0f, 1e30f})
        EXPECT_EQ(TubeCompressor::clip(x), 2.0f);
    for (float x : {-4.0f, -7.5f})
        EXPECT_EQ(TubeCompressor::clip(x), -2.0f);
    EXPECT_NEAR(TubeCompressor::clip(1e-4f) / 1e-4f, 1.0f, 2e-5f);
}

TEST(TubeCompressor, SettersMapTheNormalisedValue)
{
    TubeCompressor t;
    setUpTube(t, TubeSettings{});
    t.setKnee(0.0f);
    EXPECT_EQ(t.getKnee(), 1.0f);
    t.setKnee(1.0f);
    EXPECT_EQ(t.getKnee(), 60.0f);
    t.setRatio(0.675f);
    EXPECT_EQ(t.getNegativeRatio(), -0.675f);
    t.setDynamic(1.0f);
    EXPECT_NEAR(t.getDynamicFactor(), 0.501f, 1e-3f);
    t.setAttack(0.0f);
    EXPECT_NEAR(t.getAttackCoefficient(), 261.63f * 6.283f / 44100.0f, 1e-5f);
    t.setAttack(1.0f);
    EXPECT_NEAR(t.getAttackCoefficient(), 0.2555f * 6.283f / 44100.0f, 1e-7f);
    t.setRelease(0.5f);
    EXPECT_NEAR(t.getReleaseCoefficient(), 1.0f - 1.0f / 44100.0f, 1e-7f);
    // 1000 per second exceeds a rate of 800 Hz: the envelope drops at once.
    TubeCompressor slow;
    setUpTube(slow, TubeSettings{}, 800.0f);
    slow.setRelease(0.0f);
    EXPECT_EQ(slow.getReleaseCoefficient(), 0.0f);
}

// DC of amplitude a on both channels settles the peak envelope at
// 2 clip(a) and the smoothed overshoot at the gain computer's value.
float settledReduction(const TubeSettings& s, float leftAmplitude, float rightAmplitude)
{
    TubeCompressor t;
    setUpTube(t, s);
    KernelRunner runner = runnerFor(t);
    Stereo in(44100);
    in.left.assign(in.size(), leftAmplitude);
    in.right.assign(in.size(), rightAmplitude);
    runner.run(in);
    return t.getGainReduction();
}

double expectedReduction(double level, double thresholdDB, double knee, double ratio)
{
    const double t = level - thresholdDB + knee;
    double g = 0.0;
    if (t >= 2.0 * knee)
        g = level - thresholdDB;
    else if (t > 0.0)
        g = t * t / (4.0 * knee);
    return -ratio * g;
}

TEST(TubeCompressor, SettledReductionFollowsTheKneeAndRatioLaws)
{
    struct Case {
        float amplitude, threshold, knee, ratio;
    };
    // Threshold -30 or -40 dB, knee 1 or 30.5 dB, ratio 1 or 0.5: levels
    // below the knee, inside it and above it.
    for (const Case& c : {Case{0.005f, 0.5f, 0.0f, 1.0f}, Case{0.02f, 0.5f, 0.0f, 1.0f}, Case{0.02f, 0.5f, 0.5f, 1.0f},
                          Case{0.1f, 0.5f, 0.5f, 0.5f}, Case{0.002f, 1.0f / 3.0f, 0.5f, 1.0f}, Case{0.2f, 1.0f / 3.0f, 0.0f, 0.5f}}) {
        TubeSettings s;
        s.threshold = c.threshold;
        s.knee = c.knee;
        s.ratio = c.ratio;
        const double level = 20.0 * std::log10(2.0 * TubeCompressor::clip(c.amplitude));
        const double expected = expectedReduction(level, 60.0 * c.threshold - 60.0, 59.0 * c.knee + 1.0, c.ratio);
        EXPECT_NEAR(settledReduction(s, c.amplitude, c.amplitude), expected, 0.01) << c.amplitude << " " << c.knee;
    }
}

TEST(TubeCompressor, TheDetectorHearsTheSumOfBothChannels)
{
    TubeSettings s;
    s.threshold = 1.0f / 3.0f; // -40 dB
    // A centred signal reads 6 dB above its single-channel level: the same
    // reduction as twice the level on one channel.
    const float centred = settledReduction(s, 0.01f, 0.01f);
    EXPECT_NEAR(centred, -6.01f, 0.01f);
    // One channel alone whose clipped value is twice as large (clip(x) = y
    // for x = 4 - sqrt(16 - 8y)).
    const float twice = 4.0f - std::sqrt(16.0f - 16.0f * TubeCompressor::clip(0.01f));
    EXPECT_NEAR(settledReduction(s, twice, 0.0f), centred, 0.01f);
    // Opposite channels cancel in the sum: no reduction.
    EXPECT_NEAR(settledReduction(s, 0.01f, -0.01f), 0.0f, 1e-9f);
}

TEST(TubeCompressor, RatioZeroLeavesTheLevelAndTheClipsAlone)
{
    TubeSettings s;
    s.ratio = 0.0f;
    s.threshold = 0.0f; // -60 dB
    s.dynamic = 1.0f;
    TubeCompressor t;
    setUpTube(t, s);
    KernelRunner runner = runnerFor(t);
    const Stereo out = runner.run(both(sine(22050, 500.0, 0.5)));
    EXPECT_EQ(t.getGainReduction(), 0.0f);
    // The second clip still normalises to E: the peaks come out below the input's.
    EXPECT_LT(peak(out.left, 11025), 0.5f);
    EXPECT_GT(peak(out.left, 11025), 0.1f);
}

TEST(TubeCompressor, AGainBelowTheTableSilencesTheOutput)
{
    TubeSettings s;
    s.output = 0.0f; // -48 dB
    s.input = 1.0f;  // +48 dB
    s.threshold = 0.0f;
    TubeCompressor t;
    setUpTube(t, s);
    KernelRunner runner = runnerFor(t);
    // Full scale through +48 dB, 113 dB above the threshold: reduction +
    // output below -120.4 dB.
    const Stereo out = runner.run(both(constant(44100, 1.0f)));
    EXPECT_LT(t.getGainReduction() - 48.0f, -120.4f);
    EXPECT_EQ(out.left.back(), 0.0f);
}

TEST(TubeCompressor, SaturationRampsToSixtyDecibelsInExactly896Samples)
{
    TubeCompressor t;
    setUpTube(t, TubeSettings{});
    KernelRunner runner = runnerFor(t);
    runner.run(Stereo(128 * 8));
    EXPECT_EQ(t.getRamp().currentLane(TubeCompressor::eDrive), 1.0f);
    t.setDrive(1.0f);
    const float target = ExpTable::getGainFromDB(60.0f);
    runner.run(Stereo(448));
    EXPECT_NEAR(t.getRamp().currentLane(TubeCompressor::eDrive), (1.0f + target) / 2.0f, 0.01f);
    runner.run(Stereo(448));
    EXPECT_NEAR(t.getRamp().currentLane(TubeCompressor::eDrive), target, 0.05f);
    EXPECT_NE(t.getRamp().currentLane(TubeCompressor::eDrive), target);
    t.onControlRate(); // the tick at sample 896 lands on the target
    EXPECT_EQ(t.getRamp().currentLane(TubeCompressor::eDrive), target);
    EXPECT_NEAR(target, 1000.0f, 0.5f);
}

TEST(TubeCompressor, ResumeAndSuspendClearTheMeter)
{
    TubeSettings s;
    s.threshold = 0.0f;
    TubeCompressor t;
    setUpTube(t, s);
    KernelRunner runner = runnerFor(t);
    runner.run(both(constant(4410, 0.5f)));
    EXPECT_LT(t.getGainReduction(), -1.0f);
    t.suspend();
    EXPECT_EQ(t.getGainReduction(), 0.0f);
    runner.run(both(constant(4410, 0.5f)));
    t.resume();
    t.onControlRate();
    EXPECT_EQ(t.getGainReduction(), 0.0f);
    // The detector and the smoother start again from 0: the first sample's
    // reduction is one attack step of the full overshoot.
    const float* in[2] = {nullptr, nullptr};
    const float one = 0.5f;
    in[0] = in[1] = &one;
    float l = 0.0f, r = 0.0f;
    float* out[2] = {&l, &r};
    t.processBuffer(in, out, 1);
    EXPECT_GT(t.getGainReduction(), -4.0f);
    EXPECT_LT(t.getGainReduction(), 0.0f);
}

} // namespace

}  // namespace TubeCompressor_test
