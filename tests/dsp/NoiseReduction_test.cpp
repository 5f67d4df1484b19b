#include "dsp/src/NoiseReduction_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace NoiseReduction_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class NoiseReductionTest : public ::testing::Test {
protected:
    void SetUp() override { setUp(m_nr, 44100.0f, 0.0f); }

    // Threshold 0.5 (-35 dB), release 0.5 (800 ms), hiss filter h.
    static void setUp(NoiseReduction& nr, float fs, float hiss)
    {
        startKernel(nr, fs);
        nr.setParamThreshold(0.5f);
        nr.setParamRelease(0.5f);
        nr.setParamHissFilter(hiss);
        nr.resume();
    }

    static float level(float dB) { return std::pow(10.0f, dB / 20.0f); }

    NoiseReduction m_nr;
};

TEST_F(NoiseReductionTest, StartsClosedAndOpensFullyWithinFiveHundredSamples)
{
    KernelRunner runner = runnerFor(m_nr);
    const Stereo in = both(sine(4096, 3000.0, 0.5));
    const Stereo out = runner.run(in);
    EXPECT_EQ(out.left[0], 0.0f);
    // Open: the gain stays within 1e-4 of 1 (the envelope dips a little at
    // the zero crossings of the tone).
    for (size_t i = 600; i < out.size(); ++i)
        ASSERT_NEAR(out.left[i], in.left[i], 1e-4f * std::fabs(in.left[i]) + 1e-7f) << i;
    EXPECT_NEAR(m_nr.getGain(), 0.0f, 1e-4f);
}

TEST_F(NoiseReductionTest, SilenceAfterSignalReleasesTheEnvelopeBy75DecibelsInTheReleaseTime)
{
    KernelRunner runner = runnerFor(m_nr);
    runner.run(both(sine(4096, 3000.0, 0.5)));
    const float before = m_nr.getCore().envelope;
    ASSERT_GT(before, 0.5f);
    runner.run(Stereo(35328)); // 800 ms at 44.1 kHz, in whole periods (35280 + 48)
    const float ratioDB = 20.0f * std::log10(m_nr.getCore().envelope / before);
    // The envelope decays by exactly k per sample; k is the table's
    // interpolation of the 75 dB law.
    EXPECT_NEAR(ratioDB, 35328.0f * 20.0f * std::log10(m_nr.getCore().releaseFactor), 0.05f);
    EXPECT_NEAR(ratioDB, -75.0f * 35328.0f / 35280.0f, 0.75f);
}

TEST_F(NoiseReductionTest, TheGainExpandsDownwardAndClosesCompletely)
{
    m_nr.setParamRelease(0.0f); // 201 ms
    KernelRunner runner = runnerFor(m_nr);
    runner.run(both(sine(4096, 3000.0, 0.5)));
    runner.run(Stereo(44100));
    const NoiseReduction::NoiseReduction_Core& core = m_nr.getCore();
    ASSERT_LT(core.smoothedGain, 0.25f);
    EXPECT_NEAR(core.gain, 8.0f * std::pow(core.smoothedGain, 3.0f), core.gain * 1e-4f);
    // The smoothed gain falls ten times slower than the envelope: 7.5 dB per
    // release time, so it passes 1e-10 after about 5.4 s.
    runner.run(Stereo(44100 * 6));
    EXPECT_LE(core.smoothedGain, 1e-10f + 1e-18f);
    EXPECT_EQ(core.gain, 0.0f);
    EXPECT_EQ(m_nr.getGain(), 1.0f);
}

TEST_F(NoiseReductionTest, TheDetectorListensAboveAbout312Hertz)
{
    // 6 dB above the threshold: a 3 kHz tone opens fully, a 100 Hz tone
    // counts about 10 dB weaker and is only partly let through.
    const float amplitude = 2.0f * level(-35.0f);
    KernelRunner high = runnerFor(m_nr);
    high.run(both(sine(44100, 3000.0, amplitude)));
    EXPECT_NEAR(m_nr.getCore().gain, 1.0f, 1e-4f);
    NoiseReduction low;
    setUp(low, 44100.0f, 0.0f);
    KernelRunner lowRunner = runnerFor(low);
    lowRunner.run(both(sine(44100, 100.0, amplitude)));
    EXPECT_GT(low.getCore().smoothedGain, 0.55f);
    EXPECT_LT(low.getCore().smoothedGain, 0.66f);
}

TEST_F(NoiseReductionTest, LearningSetsTheThreshold12DecibelsAboveTheLoudestPeak)
{
    KernelRunner runner = runnerFor(m_nr);
    m_nr.setParamLearn();
    EXPECT_TRUE(m_nr.isLearning());
    Stereo floor = both(noise(128 * 180, 0.0005f));
    floor.left[5000] = 0.001f;
    runner.run(floor);
    EXPECT_FALSE(m_nr.isLearning());
    EXPECT_TRUE(m_nr.isThresholdChanged());
    EXPECT_NEAR(m_nr.getParamThreshold(), 0.3560f, 1e-4f);
    EXPECT_FALSE(m_nr.isThresholdChanged());
    // T = 4 x 0.001, -48 dB: the threshold factor in force is 1/T.
    EXPECT_NEAR(m_nr.getCore().thresholdFactor, 250.0f, 0.5f);
    // A peak above 0.7906 gives the top of the range.
    m_nr.setParamLearn();
    Stereo loud(128 * 180);
    loud.right[100] = 0.8f;
    runner.run(loud);
    EXPECT_EQ(m_nr.getParamThreshold(), 1.0f);
}

TEST_F(NoiseReductionTest, LearningOnSilenceAppliesTheLowestThreshold)
{
    KernelRunner runner = runnerFor(m_nr);
    m_nr.setParamLearn();
    runner.run(Stereo(128 * 180));
    EXPECT_EQ(m_nr.getParamThreshold(), 0.0f);
    // The threshold in force is the one shown: -80 dB.
    EXPECT_NEAR(m_nr.getCore().thresholdFactor, 10000.0f, 5.0f);
}

TEST_F(NoiseReductionTest, TheThresholdCannotBeSetWhileLearning)
{
    KernelRunner runner = runnerFor(m_nr);
    m_nr.setParamLearn();
    runner.run(Stereo(128));
    m_nr.setParamThreshold(0.9f);
    EXPECT_EQ(m_nr.getParamThreshold(), 0.0f);
    runner.run(Stereo(128 * 180));
    EXPECT_EQ(m_nr.getParamThreshold(), 0.0f);
    m_nr.setParamThreshold(0.9f);
    EXPECT_EQ(m_nr.getParamThreshold(), 0.9f);
}

TEST_F(NoiseReductionTest, HissFilterSwitchedOnStartsAtOneKilohertzAndOpensWithHighContent)
{
    KernelRunner runner = runnerFor(m_nr);
    runner.run(both(sine(8192, 3000.0, 0.5)));
    m_nr.setParamHissFilter(0.5f);
    m_nr.onControlRate();
    EXPECT_EQ(m_nr.getCore().filterOn, 0.5f);
    EXPECT_EQ(m_nr.getCore().hissEnvelope, 0.0f);
    EXPECT_EQ(m_nr.getCore().hissLowPassL, 0.0f);
    // Loud high content lifts the cutoff to the top at once: at 44.1 kHz the
    // low-pass then passes the signal unchanged.
    const Stereo in = both(sine(4096, 5000.0, 0.5));
    const Stereo out = runner.run(in);
    EXPECT_NEAR(m_nr.getCore().hissEnvelope, 2.0f, 1e-3f);
    for (size_t i = 1024; i < out.size(); ++i)
        ASSERT_NEAR(out.left[i], in.left[i], 1e-4f * std::fabs(in.left[i]) + 1e-7f) << i;
    // Without high content the envelope decays with a 0.45 s time constant.
    runner.run(both(sine(19845, 100.0, 0.5))); // 0.45 s
    EXPECT_NEAR(m_nr.getCore().hissEnvelope, 2.0f * std::exp(-1.0f), 0.02f);
}

TEST_F(NoiseReductionTest, HissFilterAtZeroLeavesTheSignalUnfiltered)
{
    KernelRunner runner = runnerFor(m_nr);
    const Stereo in = both(noise(8192, 0.5f));
    const Stereo out = runner.run(in);
    EXPECT_EQ(m_nr.getCore().filterOn, 0.0f);
    // Fully open: the output is the input times the gain 1.
    for (size_t i = 4096; i < out.size(); ++i)
        ASSERT_NEAR(out.left[i], in.left[i], 1e-4f * std::fabs(in.left[i]) + 1e-7f) << i;
}

TEST_F(NoiseReductionTest, TinySampleRatesStayBoundedAndNeverAmplify)
{
    // At 500 Hz the release factor is 0 and the first-order coefficients
    // would exceed 1.
    NoiseReduction nr;
    setUp(nr, 500.0f, 1.0f);
    KernelRunner runner = runnerFor(nr);
    const Stereo in = concat(both(noise(5000, 0.9f)), Stereo(3000));
    const Stereo out = runner.run(concat(in, both(noise(5000, 0.9f, 7))));
    EXPECT_TRUE(allFinite(out));
    EXPECT_LE(peak(out.left), 0.9f);
}

TEST_F(NoiseReductionTest, SingleFramesGiveTheSameOutputAsBlocks)
{
    setUp(m_nr, 44100.0f, 0.5f);
    const Stereo in = concat(both(sine(6000, 3000.0, 0.1)), concat(Stereo(10000), both(noise(6000, 0.2f))));
    KernelRunner whole = runnerFor(m_nr);
    const Stereo reference = whole.run(in);
    NoiseReduction single;
    setUp(single, 44100.0f, 0.5f);
    KernelRunner frames = sampleRunnerFor(single);
    EXPECT_EQ(frames.run(in).right, reference.right);
}

// Inputs that sanitizing leaves as they are, handed over as they are, give
// the sanitizing path's bits: with and without the hiss filter, across a
// learning start, in blocks shorter and longer than a stretch.
TEST_F(NoiseReductionTest, SanitizedInputsGiveTheBitsOfTheSanitizingPath)
{
    const int blocks[] = {1, 37, 64, 65, 128, 3};
    for (const float hiss : {0.0f, 0.5f}) {
        NoiseReduction sanitizing;
        NoiseReduction direct;
        setUp(sanitizing, 48000.0f, hiss);
        setUp(direct, 48000.0f, hiss);
        const Stereo take = concat(both(sine(5000, 440.0, 0.5)), concat(Stereo(3000), both(noise(5000, 0.05f))));
        std::vector<float> left = take.left;
        std::vector<float> right = take.right;
        // The edges of what sanitizing keeps: +-1000, -0 and a denormal.
        left[100] = 1000.0f;
        right[101] = -1000.0f;
        left[102] = -0.0f;
        right[103] = 1e-40f;
        size_t at = 0;
        for (int b = 0; at < left.size(); ++b) {
            if (b == 20) {
                sanitizing.setParamLearn();
                direct.setParamLearn();
            }
            if (b % 7 == 0) {
                sanitizing.onControlRate();
                direct.onControlRate();
            }
            const int n = static_cast<int>(std::min<size_t>(blocks[b % std::size(blocks)], left.size() - at));
            std::vector<float> a0(n), a1(n), b0(n), b1(n);
            const float* in[2] = {left.data() + at, right.data() + at};
            float* outSanitizing[2] = {a0.data(), a1.data()};
            float* outDirect[2] = {b0.data(), b1.data()};
            sanitizing.processBuffer(in, outSanitizing, n);
            direct.processSanitizedBuffer(in, outDirect, n);
            ASSERT_EQ(std::memcmp(a0.data(), b0.data(), n * sizeof(float)), 0) << "hiss " << hiss << " at " << at;
            ASSERT_EQ(std::memcmp(a1.data(), b1.data(), n * sizeof(float)), 0) << "hiss " << hiss << " at " << at;
            at += static_cast<size_t>(n);
        }
        EXPECT_EQ(std::memcmp(&sanitizing.getCore(), &direct.getCore(), sizeof(NoiseReduction::NoiseReduction_Core)), 0);
    }
}

// At low rates the quickest release's exponent may reach past 0..1 (below
// about 1.24 kHz it does during a release), so its power of two is not 1
// there: the processor's path keeps the whole recursion below about 2.5 kHz
// and gives the baseline's bits on either side of that edge, where the gain
// opens and where it closes.
TEST_F(NoiseReductionTest, AtLowRatesTheProcessorsPathGivesTheBaselineBits)
{
    for (const float fs : {600.0f, 1000.0f, 1250.0f, 2450.0f, 2500.0f, 4000.0f}) {
        SCOPED_TRACE(fs);
        const Stereo in = concat(concat(both(noise(3000, 0.6f)), Stereo(2000)),
                                 concat(both(noise(1500, 0.05f, 3)), Stereo(2500)));
        const auto render = [&](bool baseline) {
            CpuFeatures::holdToBaseline(baseline);
            NoiseReduction nr;
            startKernel(nr, fs);
            nr.setParamThreshold(0.5f);
            nr.setParamRelease(0.0f);
            nr.setParamHissFilter(1.0f);
            nr.resume();
            KernelRunner runner = runnerFor(nr);
            const Stereo out = runner.run(in, 96);
            CpuFeatures::holdToBaseline(false);
            return out;
        };
        const Stereo baseline = render(true);
        const Stereo free = render(false);
        EXPECT_EQ(std::memcmp(free.left.data(), baseline.left.data(), in.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(free.right.data(), baseline.right.data(), in.size() * sizeof(float)), 0);
        // The gain opened and closed again.
        EXPECT_GT(peak(free.left, 0, 3000), 0.3f);
        EXPECT_EQ(peak(free.left, 4000, 5000), 0.0f);
    }
}

// The processor's path runs the hiss band's high-passes a frame apart in one
// vector, filled at a stretch's start and drained at its end: blocks of every
// length, the shortest ones above all, give the baseline's bits and leave the
// same states. The take opens the gate, moves the hiss filter's cutoff with
// the high band (loud noise, then noise near the hiss threshold), and has
// different channels (the band hears their sum).
TEST_F(NoiseReductionTest, BlocksOfEveryLengthGiveTheBaselinesBits)
{
    Stereo in = concat(both(sine(2000, 440.0, 0.4, 48000.0)), both(noise(4000, 0.3f, 5)));
    in = concat(in, both(noise(3000, 0.004f, 9)));
    const std::vector<float> other = noise(in.size(), 0.05f, 21);
    for (size_t i = 0; i < in.size(); ++i)
        in.right[i] = 0.5f * in.right[i] + other[i] * (i < 6000 ? 1.0f : 0.02f);
    const auto render = [&](bool baseline, int block, NoiseReduction::NoiseReduction_Core& end) {
        CpuFeatures::holdToBaseline(baseline);
        NoiseReduction nr;
        setUp(nr, 48000.0f, 0.7f);
        KernelRunner runner = runnerFor(nr);
        const Stereo out = runner.run(in, block);
        CpuFeatures::holdToBaseline(false);
        end = nr.getCore();
        return out;
    };
    NoiseReduction::NoiseReduction_Core baselineEnd{};
    const Stereo baseline = render(true, 128, baselineEnd);
    for (const int block : {1, 2, 3, 4, 5, 31, 32, 33, 127}) {
        SCOPED_TRACE(block);
        NoiseReduction::NoiseReduction_Core end{};
        const Stereo free = render(false, block, end);
        EXPECT_EQ(std::memcmp(free.left.data(), baseline.left.data(), in.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(free.right.data(), baseline.right.data(), in.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&end, &baselineEnd, sizeof end), 0);
    }
    // The gate opened.
    EXPECT_GT(peak(baseline.left, 0, 2000), 0.3f);
}

} // namespace

}  // namespace NoiseReduction_test
