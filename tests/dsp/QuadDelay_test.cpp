// The four-tap delay kernel: delay-time curve and note values, tempo sync,
// tap layout, gains, filters, smoothing, the cross matrix and the line's
// lifecycle.
#include "DelayKernelRig.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/QuadDelay_DSP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace QuadDelay_test {

using namespace korvane_test;
using QZ::DSP::QuadDelay;
using QZ::DSP::Vec4;

namespace {

// Delay Time x for a time in seconds.
float timeSetting(double seconds)
{
    return static_cast<float>((std::sqrt(seconds) - 0.070710674) / 1.1991712);
}

class QuadDelayTest : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }

    // A plain delay: full wet, no feedback, open filters, no modulation.
    static void plain(QuadDelay& k, float time)
    {
        k.setParamTime(time);
        k.setParamWet(1.0f);
        k.setParamFeedback(0.0f);
        k.setParamBass(1.0f); // high-pass at 8 Hz
        k.setParamLpf(1.0f);  // low-pass coefficient 0.99
        k.setParamModDepth(0.0f);
        k.setParamDiffusion(0.0f);
    }
};

} // namespace

TEST_F(QuadDelayTest, DelayTimeCurveAndItsLengthInSamples)
{
    EXPECT_NEAR(QuadDelay::delayTimeFor(0.0f), 0.005, 1e-6);
    EXPECT_NEAR(QuadDelay::delayTimeFor(0.5f), 0.4493, 1e-4);
    EXPECT_NEAR(QuadDelay::delayTimeFor(1.0f), 1.6126, 1e-4);

    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 1.0f);
    rig.ticks(1);
    EXPECT_EQ(rig->baseDelays().lane(2), 71116.0f); // tap 2 has factor 1
    rig->setParamTime(0.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->baseDelays().lane(2), 220.5f, 0.6f); // 5 ms
}

TEST_F(QuadDelayTest, TempoSyncPlaysTheNoteValueAtTheHostTempo)
{
    struct tCase {
        double seconds;
        double note;
    } cases[] = {{0.3, 1.0 / 3.0}, {0.2, 0.1875}, {0.449, 0.5}, {1.6126, 1.5}, {0.005, 0.00520833}};
    for (const tCase& c : cases) {
        DelayRig<QuadDelay> rig;
        rig->setParamTime(timeSetting(c.seconds));
        rig->setParamTempoSync(1.0f); // on at once, without a tempo notification (120 BPM assumed)
        rig.ticks(1);
        EXPECT_NEAR(rig->noteLength(), c.note, 1e-5) << c.seconds;
        EXPECT_NEAR(rig->delayTime(), c.note, 1e-5) << c.seconds;
    }

    DelayRig<QuadDelay> rig;
    rig->setParamTempoSync(1.0f);
    rig->setParamTime(0.5f);
    rig->onBPMChanged(100.0);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.6, 1e-6);
    rig->onBPMChanged(120.0);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.5, 1e-6);
    // Off: the free time again (449 ms), on: the note value at once.
    rig->setParamTempoSync(0.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.4493, 1e-4);
    rig->setParamTempoSync(1.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.5, 1e-6);
}

TEST_F(QuadDelayTest, SmallTempoChangesLeaveTheSyncedTimeAlone)
{
    DelayRig<QuadDelay> rig;
    rig->setParamTime(0.5f);
    rig->setParamTempoSync(1.0f);
    rig->onBPMChanged(120.0);
    rig.ticks(1);
    rig->onBPMChanged(120.9); // (0.0075)^2 below 6.9e-5
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.5, 1e-6);
    rig->onBPMChanged(121.5); // (0.0125)^2 above
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.5 * 120.0 / 121.5, 1e-5);
    // Tempos that cannot be one are ignored.
    for (double bad : {0.0, -60.0, std::nan("")})
        rig->onBPMChanged(bad);
    rig.ticks(1);
    EXPECT_NEAR(rig->delayTime(), 0.5 * 120.0 / 121.5, 1e-5);
}

TEST_F(QuadDelayTest, DiffusionSpreadsTheTapsAndTheLineHoldsThem)
{
    DelayRig<QuadDelay> rig(48000.0f);
    plain(*rig, 0.5f);
    rig->setParamDiffusion(0.6f);
    rig.ticks(1);
    const float d = std::floor(QuadDelay::delayTimeFor(0.5f) * 48000.0f + 0.5f);
    const float free[4] = {1.0f - 0.294822f * 0.6f, 1.0f + 0.593571f * 0.6f, 1.0f, 1.6f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rig->baseDelays().lane(k), d * free[k], 0.05f) << k;
    rig->setParamDelaySync(1.0f);
    rig.ticks(1);
    const float synced[4] = {0.7f, 1.3f, 1.0f, 1.6f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rig->baseDelays().lane(k), d * synced[k], 0.05f) << k;

    // Full diffusion of the longest time at 96 kHz would need 309620 frames.
    DelayRig<QuadDelay> fast(96000.0f);
    plain(*fast, 1.0f);
    fast->setParamDiffusion(1.0f);
    fast->setParamModDepth(1.0f);
    fast.ticks(1);
    const float depth = fast->depthSamples();
    EXPECT_NEAR(depth, 0.000185f * std::exp(5.0f) * 96000.0f, 5.0f); // 27.5 ms
    EXPECT_EQ(fast->baseDelays().lane(3), static_cast<float>(QuadDelay::kLongestTap) - depth);
    // Modulation depth 0: lengths may be 0 (the frame just written).
    fast->setParamModDepth(0.0f);
    fast->setParamTime(0.0f);
    fast.ticks(1);
    EXPECT_EQ(fast->depthSamples(), 0.0f);
}

TEST_F(QuadDelayTest, DelaySyncLocksTheOscillatorsToTheSongPosition)
{
    DelayRig<QuadDelay> rig(44100.0f);
    rig->setParamModRate(0.5f); // 2.575 Hz, quantised to 2 Hz
    rig->setParamDelaySync(1.0f);
    rig.ticks(1);
    const float controlRate = 44100.0f / 128.0f;
    // Without Tempo Sync all four run at the free rate, in step.
    const float free = 4.0f * QZ::DSP::ExpTable::getFreqFromPitch(-20.0f) / controlRate;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rig->phaseSteps().lane(k), free, 1e-6f);

    rig->setParamTempoSync(1.0f);
    rig->onBPMChanged(90.0);
    rig.ticks(1);
    const float locked = 0.75f * 2.0f * 4.0f / controlRate; // q x BPM / 120
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rig->phaseSteps().lane(k), locked, 1e-6f);
    // At a whole number of q x beats / 2 the triangle is at its top; the tick
    // that follows the position moves on by one step.
    rig->onPositionChanged(3.0, true);
    rig.ticks(1);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rig->phases().lane(k), 1.0f + locked, 1e-4f); // b is formed in single precision
    rig->onPositionChanged(3.5, true); // half a cycle later: the bottom
    rig.ticks(1);
    EXPECT_NEAR(rig->phases().lane(0), -1.0f + locked, 1e-4f);
}

TEST_F(QuadDelayTest, GainsFollowTheMixLawAndInvertFlipsOnlyTheRepeats)
{
    DelayRig<QuadDelay> rig;
    struct tCase {
        float wet, feedback, invert;
        float expect[4]; // feedback, wet, dry, input
    } cases[] = {
        {0.5f, 0.0f, 0.0f, {0.0f, 0.3535f, 0.707f, 1.0f}},
        {1.0f, 1.0f, 0.0f, {0.5f, 0.5f, 0.0f, 1.0f}},
        {0.0f, 0.4f, 0.0f, {0.2f, 0.0f, 1.0f, 1.0f}},
        {0.5f, 1.0f, 1.0f, {-0.5f, -0.3535f, 0.707f, 1.0f}},
    };
    for (const tCase& c : cases) {
        rig->setParamWet(c.wet);
        rig->setParamFeedback(c.feedback);
        rig->setParamInvert(c.invert);
        rig.ticks(10);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(rig->gains().lane(lane), c.expect[lane], 1e-3f) << c.wet << " lane " << lane;
    }
    rig->setParamInputMute(true);
    rig.ticks(10);
    EXPECT_EQ(rig->gains().lane(QuadDelay::eInputGain), 0.0f);
}

TEST_F(QuadDelayTest, FilterCoefficientsStopAt099)
{
    DelayRig<QuadDelay> rig(44100.0f);
    rig->setParamLpf(1.0f);  // 8372 Hz: 1.19 before the limit
    rig->setParamBass(0.5f); // 261.6 Hz
    rig.ticks(1);
    EXPECT_EQ(rig->lowPassCoefficient(), 0.99f);
    EXPECT_NEAR(rig->highPassCoefficient(), 261.63f * 6.283f / 44100.0f, 1e-4f);
    rig->setParamBass(0.0f); // 8372 Hz
    rig->setParamLpf(0.0f);  // 82.4 Hz
    rig.ticks(1);
    EXPECT_EQ(rig->highPassCoefficient(), 0.99f);
    EXPECT_NEAR(rig->lowPassCoefficient(), 82.41f * 6.283f / 44100.0f, 1e-4f);
    rig->setParamHpf(0.5f); // the same high-pass from pitch 120 x
    rig.ticks(1);
    EXPECT_NEAR(rig->highPassCoefficient(), 261.63f * 6.283f / 44100.0f, 1e-4f);
}

TEST_F(QuadDelayTest, GainRampsLastSevenOrEightTicksAndLandExactly)
{
    for (float fs : {44100.0f, 48000.0f}) {
        DelayRig<QuadDelay> rig(fs);
        rig.ticks(10);
        const int ticks = fs == 44100.0f ? 7 : 8;
        EXPECT_EQ(rig->rampTicks(), ticks);
        rig->setParamWet(1.0f); // dry 0.707 -> 0, linear over `ticks` periods
        rig.ticks(ticks - 1);
        EXPECT_NEAR(rig->gains().lane(QuadDelay::eDryGain), 0.707f / ticks, 1e-3f);
        rig.ticks(1);
        EXPECT_NEAR(rig->gains().lane(QuadDelay::eDryGain), 0.0f, 1e-5f);
        rig.ticks(1); // the tick after the ramp lands it exactly
        EXPECT_EQ(rig->gains().lane(QuadDelay::eDryGain), 0.0f);
        EXPECT_EQ(rig->gains().lane(QuadDelay::eWetGain), rig->gainTarget(QuadDelay::eWetGain));
        EXPECT_FLOAT_EQ(rig->gains().lane(QuadDelay::eWetGain), 0.5f);
    }
}

TEST_F(QuadDelayTest, TapsGlideWithA40msTimeConstant)
{
    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 0.5f);
    rig.ticks(2000); // settled
    const float from = rig->tapLengths().lane(2);
    rig->setParamTime(1.0f);
    rig.ticks(1);
    const float to = rig->baseDelays().lane(2);
    const int ticks = static_cast<int>(std::lround(0.04 * 44100.0 / 128.0)); // 14
    rig.ticks(ticks - 1);
    const float left = (to - rig->tapLengths().lane(2)) / (to - from);
    EXPECT_NEAR(left, std::exp(-1.0f), 0.03f);
}

TEST_F(QuadDelayTest, ALeftImpulseRepeatsMainlyOnTheRight)
{
    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 0.0f); // 5 ms: 221 samples
    rig->setParamDiffusion(0.0f);
    rig.ticks(2000);
    std::vector<float> left = impulse(2048, 0);
    const tStereo out = rig.run(left, std::vector<float>(2048, 0.0f));
    const int at = peakAt(out.right);
    EXPECT_NEAR(at, 221, 2);
    const double r = energy(out.right, at - 8, at + 8);
    const double l = energy(out.left, at - 8, at + 8);
    EXPECT_GT(r, 0.0);
    EXPECT_NEAR(std::sqrt(r / l), 1.95 / 0.05, 2.0); // the tap weights of each output
}

TEST_F(QuadDelayTest, FeedbackRepeatsAndInvertAlternatesTheirSign)
{
    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 0.0f);
    rig->setParamFeedback(1.0f);
    rig->setParamInvert(1.0f);
    rig.ticks(2000);
    const tStereo out = rig.run(impulse(4096, 0), impulse(4096, 0));
    const float first = out.left[peakAt(out.left, 100, 300)];
    const float second = out.left[peakAt(out.left, 300, 550)];
    EXPECT_LT(first, 0.0f);  // wet inverted
    EXPECT_GT(second, 0.0f); // inverted again by the feedback
    EXPECT_GT(std::fabs(second), 0.5f * std::fabs(first));
}

TEST_F(QuadDelayTest, ResumeEmptiesTheLineAndTheTapsGlideUpFromZero)
{
    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 0.5f);
    rig.ticks(2000);
    rig.run(noise(20000));
    rig->suspend();
    rig->resume();
    rig.ticks(1);
    EXPECT_LT(rig->tapLengths().lane(2), rig->baseDelays().lane(2) * 0.1f);
    EXPECT_GT(rig->tapLengths().lane(2), 0.0f);
    const tStereo out = rig.silence(44100);
    EXPECT_EQ(peak(out.left), 0.0f);
    EXPECT_EQ(peak(out.right), 0.0f);
}

TEST_F(QuadDelayTest, ARateChangeClearsTheLineAPeriodChangeKeepsIt)
{
    DelayRig<QuadDelay> rig(44100.0f);
    plain(*rig, 0.5f);
    rig.ticks(2000);
    rig.run(noise(4096));
    rig.setRate(44100.0f, 64); // period only
    EXPECT_GT(peak(rig.silence(22050).right), 0.01f);

    rig.run(noise(4096));
    rig.setRate(48000.0f, 64);
    EXPECT_EQ(peak(rig.silence(48000).right), 0.0f);
}

// A line full since its start (its storage all zeros) and a line filling
// since a resume play the same bits: the frames the filling one has not
// pushed read 0 as the zeros of the full one do. The taps read the frames
// before the first push for the first 6000 frames, with feedback and
// modulation.
TEST_F(QuadDelayTest, AFullLinePlaysTheBitsOfALineThatIsFilling)
{
    const std::vector<float> x = noise(20000);
    tStereo out[2];
    for (int full = 0; full < 2; ++full) {
        DelayRig<QuadDelay> rig(48000.0f);
        rig->setParamTime(timeSetting(0.125));
        rig->setParamFeedback(0.8f);
        rig->setParamDiffusion(0.6f);
        rig->setParamModDepth(0.7f);
        // The resume is taken at the first buffer, before its frames.
        const float* in[2] = {x.data(), x.data()};
        float* none[2] = {nullptr, nullptr};
        rig->onControlRate();
        rig->processBuffer(in, none, 0);
        if (full == 1)
            rig->setStorage(rig.memory().data(), rig.memory().size());
        out[full] = rig.run(x);
    }
    EXPECT_GT(peak(out[0].left), 0.1f);
    EXPECT_EQ(0, std::memcmp(out[0].left.data(), out[1].left.data(), sizeof(float) * x.size()));
    EXPECT_EQ(0, std::memcmp(out[0].right.data(), out[1].right.data(), sizeof(float) * x.size()));
}

TEST_F(QuadDelayTest, WithoutItsLineTheKernelPassesTheDrySignal)
{
    DelayRig<QuadDelay> rig(44100.0f);
    rig->setStorage(nullptr, 0);
    EXPECT_FALSE(rig->hasLine());
    rig->setParamWet(0.0f);
    rig.ticks(10);
    const std::vector<float> x = noise(1024);
    const tStereo out = rig.run(x);
    for (int i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ(out.left[i], x[i]);
}

}  // namespace QuadDelay_test
