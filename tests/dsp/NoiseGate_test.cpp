#include "dsp/src/NoiseGate_DSP.h"

#include "KernelTestSupport.h"

#include <gtest/gtest.h>

#include "dsp/src/CpuFeatures_DSP.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace NoiseGate_test {

using namespace QZ::DSP;
using namespace korvane_test;

namespace {

class NoiseGateTest : public ::testing::Test {
protected:
    void SetUp() override { setUpGate(m_gate, 44100.0f); }

    static void setUpGate(NoiseGate& gate, float fs)
    {
        startKernel(gate, fs);
        gate.setParamThreshold(0.5f); // P = 0.001
        gate.setParamHold(0.0f);      // 0.1 s
        gate.setParamAttack(0.0f);    // 0.1 ms
        gate.setParamRelease(0.0f);   // 1 ms time constant
        gate.resume();
    }

    // Closes the gate with a stretch of silence.
    Stereo close(KernelRunner& runner) { return runner.run(Stereo(128 * 60)); }

    NoiseGate m_gate;
};

TEST_F(NoiseGateTest, ConvertsSettingsWithTheRatesInForce)
{
    EXPECT_EQ(m_gate.getHoldTicks(), 34);       // 0.1 s of 128-sample ticks at 44.1 kHz
    EXPECT_EQ(m_gate.getAttackSamples(), 4);    // 0.1 ms
    EXPECT_EQ(m_gate.getLearnTicks(), 172);     // half a second
    EXPECT_FLOAT_EQ(m_gate.getReleaseFactor(), 1.0f - 1000.0f / 44100.0f);
    m_gate.setParamHold(1.0f);
    EXPECT_EQ(m_gate.getHoldTicks(), 10336);    // 30 s
    m_gate.setParamAttack(1.0f);
    EXPECT_EQ(m_gate.getAttackSamples(), 44100); // 1 s
    m_gate.setParamRelease(0.5f);
    EXPECT_FLOAT_EQ(m_gate.getReleaseFactor(), 1.0f - 10.0f / 44100.0f);
    // The threshold reaches the frame step at the next control tick.
    m_gate.onControlRate();
    EXPECT_NEAR(m_gate.getThresholdPower(), 0.001f, 1e-6f);
}

TEST_F(NoiseGateTest, OpensOnlyForPowerAboveTheThreshold)
{
    KernelRunner runner = runnerFor(m_gate);
    close(runner);
    EXPECT_LT(m_gate.getGain(), 1e-9f);
    // Amplitude 0.03 on both channels peaks at a power of 0.0018 and opens.
    const Stereo loud = both(sine(4410, 1000.0, 0.03));
    Stereo out = runner.run(loud);
    for (size_t i = 2205; i < out.size(); ++i)
        ASSERT_EQ(out.left[i], loud.left[i]) << i;
    close(runner);
    // Amplitude 0.02 peaks at 0.0008 and never opens.
    out = runner.run(both(sine(4410, 1000.0, 0.02)));
    EXPECT_LT(peak(out.left), 1e-9f);
}

TEST_F(NoiseGateTest, AttackIsAStraightLineThatEndsExactlyAtOne)
{
    KernelRunner runner = runnerFor(m_gate);
    close(runner);
    const float closed = m_gate.getGain();
    const Stereo out = runner.run(both(constant(64, 0.5f)));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out.left[i], 0.5f * (closed + (i + 1) * (1.0f - closed) / 4.0f), 1e-6f) << i;
    for (size_t i = 4; i < out.size(); ++i)
        EXPECT_EQ(out.left[i], 0.5f) << i;
}

TEST_F(NoiseGateTest, ReleaseStartsAfterTheHoldPlusOneTick)
{
    KernelRunner runner = runnerFor(m_gate);
    // Open for ten periods, then a level below the threshold from frame 1280:
    // the hold of 34 ticks is armed there, counted from tick 11, and the
    // release starts at tick 45 (frame 5760).
    const Stereo in = concat(both(constant(1280, 0.5f)), both(constant(128 * 40, 0.01f)));
    const Stereo out = runner.run(in);
    EXPECT_EQ(out.left[5759], 0.01f);
    EXPECT_LT(out.left[5760], 0.01f);
    EXPECT_LT(out.left[5760 + 128], 0.001f);
    // A rise during the hold cancels it.
    NoiseGate gate;
    setUpGate(gate, 44100.0f);
    KernelRunner second = runnerFor(gate);
    Stereo interrupted = in;
    for (size_t i = 3000; i < 3010; ++i)
        interrupted.left[i] = interrupted.right[i] = 0.5f;
    const Stereo held = second.run(interrupted);
    EXPECT_EQ(held.left[5800], 0.01f);
}

TEST_F(NoiseGateTest, FromResumeASignalAboveTheThresholdKeepsTheGateOpen)
{
    KernelRunner runner = runnerFor(m_gate);
    const Stereo in = both(constant(44100, 0.1f));
    const Stereo out = runner.run(in);
    EXPECT_EQ(out.left, in.left);
}

TEST_F(NoiseGateTest, LearningSetsTheThresholdThreeDecibelsAboveTheLargestCrossing)
{
    KernelRunner runner = runnerFor(m_gate);
    m_gate.setParamLearn();
    EXPECT_TRUE(m_gate.isLearning());
    // Bursts of rising level, then a quieter one that stays below the new
    // threshold: the threshold ends at twice the power of the loudest
    // crossing (amplitude 0.1 on both channels: 0.02).
    Stereo in(128 * 180);
    size_t at = 1000;
    for (float a : {0.001f, 0.01f, 0.1f, 0.05f}) {
        for (size_t i = at; i < at + 200; ++i)
            in.left[i] = in.right[i] = a;
        at += 5000;
    }
    runner.run(in);
    EXPECT_FALSE(m_gate.isLearning());
    EXPECT_TRUE(m_gate.isThresholdChanged());
    EXPECT_FLOAT_EQ(m_gate.getThresholdPower(), 0.04f);
    EXPECT_FLOAT_EQ(m_gate.getParamThreshold(), 1.0f + std::log10(0.04f) / 6.0f);
    EXPECT_FALSE(m_gate.isThresholdChanged());
    // The gate stays closed until the power rises above the learned threshold.
    EXPECT_LT(peak(runner.run(both(constant(4410, 0.1f))).left), 1e-6f);
    EXPECT_EQ(runner.run(both(constant(4410, 0.2f))).left.back(), 0.2f);
}

TEST_F(NoiseGateTest, LearningOnSilenceKeepsTheLowestThreshold)
{
    KernelRunner runner = runnerFor(m_gate);
    m_gate.setParamLearn();
    runner.run(Stereo(128 * 180));
    ASSERT_TRUE(m_gate.isThresholdChanged());
    const float learned = m_gate.getParamThreshold();
    EXPECT_NEAR(learned, 0.0f, 1e-6f);
    // Setting the value read back gives the threshold already in force.
    const float inForce = m_gate.getThresholdPower();
    m_gate.setParamThreshold(learned);
    m_gate.onControlRate();
    EXPECT_NEAR(m_gate.getThresholdPower(), inForce, inForce * 1e-5f);
}

TEST_F(NoiseGateTest, SettingTheThresholdEndsLearning)
{
    m_gate.setParamLearn();
    m_gate.onControlRate();
    EXPECT_TRUE(m_gate.isLearning());
    m_gate.setParamThreshold(0.25f);
    m_gate.onControlRate();
    EXPECT_FALSE(m_gate.isLearning());
    EXPECT_NEAR(m_gate.getThresholdPower(), std::pow(10.0f, -4.5f), 1e-7f);
    // Learning and a threshold posted in one period: the later one wins.
    m_gate.setParamThreshold(0.5f);
    m_gate.setParamLearn();
    m_gate.onControlRate();
    EXPECT_TRUE(m_gate.isLearning());
}

TEST_F(NoiseGateTest, LampShowsHowFarTheGateIsClosed)
{
    KernelRunner runner = runnerFor(m_gate);
    runner.run(both(constant(128, 0.5f)));
    EXPECT_EQ(m_gate.displayGateLamp(), 0.0f);
    runner.run(Stereo(128 * 36));
    const float partly = m_gate.displayGateLamp();
    EXPECT_GT(partly, 0.0f);
    runner.run(Stereo(128 * 10));
    EXPECT_GT(m_gate.displayGateLamp(), partly);
    EXPECT_LE(m_gate.displayGateLamp(), 1.0f);
    m_gate.suspend();
    EXPECT_EQ(m_gate.displayGateLamp(), 0.0f);
}

TEST_F(NoiseGateTest, SingleFramesGiveTheSameOutputAsBlocks)
{
    Stereo in = concat(both(sine(3000, 300.0, 0.05)), Stereo(9000));
    in = concat(in, both(noise(5000, 0.3f)));
    KernelRunner whole = runnerFor(m_gate);
    const Stereo reference = whole.run(in, 128);
    NoiseGate single;
    setUpGate(single, 44100.0f);
    KernelRunner frames = sampleRunnerFor(single);
    EXPECT_EQ(frames.run(in).right, reference.right);
}

// Crossings at every frame of blocks in which the gate rests open (the
// blocks it passes whole, eight or four frames a vector): a block that ends
// below the threshold starts the hold, one whose last crossing is upward
// cancels it, and a crossing between two blocks is found at the second's
// first frame. First a quiet blip of one and of two frames at each frame of
// a 32-frame stretch, each followed by loud frames for longer than the hold
// (a hold started by a crossing missed or made up releases the gate there);
// then level changes at random frames, some quiet stretches long enough for
// the hold to run out and the gate to release, then open again. Blocks of
// 32 and 40 frames, on the processor's path and held to the baseline, give
// the frame-by-frame output.
TEST_F(NoiseGateTest, CrossingsAtAnyFrameOfAnOpenBlockGiveTheFrameByFrameOutput)
{
    const auto level = [](bool loud, size_t i, Stereo& s) {
        s.left[i] = loud ? 0.1f : 0.001f;
        s.right[i] = loud ? -0.08f : 0.0008f;
    };
    Stereo in;
    for (size_t length : {1u, 2u}) {
        for (size_t at = 0; at < 32; ++at) {
            Stereo stretch(32 * 140); // 0.1 s and more
            for (size_t i = 0; i < stretch.size(); ++i)
                level(i < at || i >= at + length, i, stretch);
            in = concat(in, stretch);
        }
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> frame(0, 31), changes(0, 4), pause(0, 2);
    bool loud = true;
    for (int b = 0; b < 300; ++b) {
        std::vector<bool> change(32, false);
        for (int c = changes(random); c > 0; --c)
            change[static_cast<size_t>(frame(random))] = true;
        Stereo stretch(32);
        for (size_t i = 0; i < 32; ++i) {
            loud = loud != change[i];
            level(loud, i, stretch);
        }
        in = concat(in, stretch);
        if (!loud && pause(random) == 0) {
            in = concat(in, both(constant(32 * 210, 0.001f))); // 0.15 s: the hold and the release
            loud = true;
        }
    }
    NoiseGate single;
    setUpGate(single, 44100.0f);
    const Stereo reference = sampleRunnerFor(single).run(in);
    for (bool baseline : {false, true}) {
        for (int block : {32, 40}) {
            CpuFeatures::holdToBaseline(baseline);
            NoiseGate gate;
            setUpGate(gate, 44100.0f);
            const Stereo out = runnerFor(gate).run(in, block);
            CpuFeatures::holdToBaseline(false);
            ASSERT_EQ(0, std::memcmp(out.left.data(), reference.left.data(), out.left.size() * sizeof(float)))
                << "blocks of " << block << (baseline ? " on the baseline path" : "");
            ASSERT_EQ(0, std::memcmp(out.right.data(), reference.right.data(), out.right.size() * sizeof(float)))
                << "blocks of " << block << (baseline ? " on the baseline path" : "");
        }
    }
    // The gate passed loud frames whole and released in the long pauses.
    size_t passed = 0, released = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        passed += reference.left[i] == in.left[i] && in.left[i] == 0.1f ? 1 : 0;
        released += std::fabs(reference.left[i]) < 1e-6f ? 1 : 0;
    }
    EXPECT_GT(passed, 1000u);
    EXPECT_GT(released, 1000u);
}

// A detector that follows the signal without the gated copy (the amp
// analyser's) goes through the states the gate goes through: opening,
// attack, hold, release onto the floor and learning, block by block; and it
// passes its input on bit for bit (a NaN, a -0 and an absurd sample too),
// in blocks of eights, a quad and a single frame, steady or not.
TEST_F(NoiseGateTest, FollowingTheSignalGoesThroughTheStatesOfProcessingIt)
{
    struct tReading {
        float gain;
        int32_t state;
        float threshold;
        bool operator==(const tReading&) const = default;
    };
    NoiseGate follower;
    setUpGate(follower, 44100.0f);
    std::vector<tReading> processed, followed;
    const auto reading = [](const NoiseGate& g) { return tReading{g.getGain(), g.getState(), g.getThresholdPower()}; };
    KernelRunner processing(
        [&](const float* const* in, float** out, int n) {
            m_gate.processBuffer(in, out, n);
            processed.push_back(reading(m_gate));
        },
        [&] { m_gate.onControlRate(); });
    KernelRunner following(
        [&](const float* const* in, float** out, int n) {
            follower.followBuffer(in, out, n);
            followed.push_back(reading(follower));
        },
        [&] { follower.onControlRate(); });
    Stereo in = concat(both(sine(3000, 300.0, 0.05)), Stereo(9000));
    in = concat(in, both(noise(5000, 0.3f)));
    in = concat(in, both(constant(3000, 0.01f)));
    in.left[100] = std::numeric_limits<float>::quiet_NaN();
    in.right[4001] = -0.0f;
    in.left[12000] = 5000.0f;
    for (int pass = 0; pass < 2; ++pass) {
        processing.run(in, 37);
        const Stereo passed = following.run(in, 37);
        ASSERT_EQ(passed.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(std::bit_cast<uint32_t>(passed.left[i]), std::bit_cast<uint32_t>(in.left[i])) << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(passed.right[i]), std::bit_cast<uint32_t>(in.right[i])) << i;
        }
        // The second pass learns a threshold from its first frames.
        m_gate.setParamLearn();
        follower.setParamLearn();
    }
    ASSERT_EQ(followed.size(), processed.size());
    for (size_t b = 0; b < processed.size(); ++b)
        ASSERT_TRUE(followed[b] == processed[b]) << "block " << b;
}

TEST_F(NoiseGateTest, TinySampleRatesKeepEveryLengthAtLeastOne)
{
    NoiseGate gate;
    setUpGate(gate, 1000.0f);
    EXPECT_EQ(gate.getAttackSamples(), 1);
    EXPECT_GE(gate.getHoldTicks(), 1);
    KernelRunner runner = runnerFor(gate);
    const Stereo out = runner.run(concat(Stereo(2000), both(constant(2000, 0.5f))));
    EXPECT_TRUE(allFinite(out));
    EXPECT_EQ(out.left.back(), 0.5f);
}

} // namespace

}  // namespace NoiseGate_test
