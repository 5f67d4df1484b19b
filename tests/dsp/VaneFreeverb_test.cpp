// The studio reverb kernel: lane lengths and ring sizes per rate, pre-delay,
// the mix law, room and damping, width, the Treble section and resume.
#include "DelayKernelRig.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"
#include "support/DSPStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace VaneFreeverb_test {

using namespace korvane_test;
using QZ::DSP::VaneFreeverb;

namespace {

class VaneFreeverbTest : public ::testing::Test {
protected:
    void SetUp() override { startDSPOnce(); }
};

} // namespace

TEST_F(VaneFreeverbTest, LaneLengthsFollowTheTuningAtEachRate)
{
    const int32_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int32_t allpasses[4] = {556, 441, 341, 225};
    DelayRig<VaneFreeverb> rig(44100.0f);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(rig->combLength(2 * c), combs[c]) << c;
        EXPECT_EQ(rig->combLength(2 * c + 1), combs[c] + 23) << c;
    }
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(rig->allpassLength(2 * a), allpasses[a]) << a;
        EXPECT_EQ(rig->allpassLength(2 * a + 1), allpasses[a] + 23) << a;
    }
    EXPECT_EQ(VaneFreeverb::combLengthFor(0, 48000.0f), 1214);
    EXPECT_EQ(VaneFreeverb::combLengthFor(1, 48000.0f), 1239);
    EXPECT_EQ(VaneFreeverb::allpassLengthFor(0, 48000.0f), 605);
    EXPECT_EQ(VaneFreeverb::allpassLengthFor(1, 48000.0f), 630);
}

TEST_F(VaneFreeverbTest, RingSizesArePowersOfTwoAboveTheLongestLane)
{
    struct tCase {
        float fs;
        int32_t v, p, r;
    } cases[] = {{44100.0f, 2048, 1024, 16384}, {48000.0f, 2048, 1024, 16384}, {96000.0f, 4096, 2048, 32768}};
    for (const tCase& c : cases) {
        EXPECT_EQ(VaneFreeverb::combRingFor(c.fs), c.v) << c.fs;
        EXPECT_EQ(VaneFreeverb::allpassRingFor(c.fs), c.p) << c.fs;
        EXPECT_EQ(VaneFreeverb::preDelayRingFor(c.fs), c.r) << c.fs;
        DelayRig<VaneFreeverb> rig(c.fs);
        EXPECT_EQ(rig->combRing(), c.v);
        EXPECT_EQ(rig->preDelayRing(), c.r);
        EXPECT_GT(c.v, rig->combLength(15));
        EXPECT_GT(c.p, rig->allpassLength(1));
    }
}

TEST_F(VaneFreeverbTest, PreDelayInSamples)
{
    EXPECT_EQ(VaneFreeverb::preDelayFor(1.0f, 44100.0f), 8192);
    EXPECT_EQ(VaneFreeverb::preDelayFor(1.0f, 48000.0f), 8916);
    EXPECT_EQ(VaneFreeverb::preDelayFor(0.0f, 44100.0f), 0);
    for (float x : {0.0f, 1.0f}) {
        DelayRig<VaneFreeverb> rig(44100.0f);
        rig->setWet(1.0f); // reverb only
        rig->setPreDelay(x);
        rig.ticks(20);
        const tStereo out = rig.run(impulse(10000, 0), impulse(10000, 0));
        // 0 behaves as one sample; the output stages (441, 225) follow the
        // first ones (556, 341) one sample later.
        const int expected = (x == 0.0f ? 1 : 8192) + 1;
        EXPECT_EQ(peak(out.left, 0, expected), 0.0f) << x;
        EXPECT_GT(std::fabs(out.left[expected]), 0.0f) << x;
    }
}

TEST_F(VaneFreeverbTest, APreDelaySetAtAHighRateIsRecomputedAtALowerOne)
{
    DelayRig<VaneFreeverb> rig(96000.0f);
    rig->setPreDelay(1.0f);
    rig.ticks(1);
    EXPECT_EQ(rig->preDelay(), 17832);
    rig.setRate(44100.0f, 128);
    EXPECT_EQ(rig->preDelay(), 8192);
    EXPECT_LT(rig->preDelay(), rig->preDelayRing());
}

TEST_F(VaneFreeverbTest, MixRoomDampingAndWidthSettings)
{
    DelayRig<VaneFreeverb> rig(44100.0f);
    struct tWet {
        float x, wet, dry;
    } mixes[] = {{0.0f, 0.0f, 1.0f}, {0.5f, 2.0f, 0.75f}, {1.0f, 8.0f, 0.0f}};
    for (const tWet& m : mixes) {
        rig->setWet(m.x);
        rig.ticks(20);
        EXPECT_EQ(rig->current(VaneFreeverb::eWetGain), m.wet) << m.x;
        EXPECT_EQ(rig->current(VaneFreeverb::eDryGain), m.dry) << m.x;
    }
    rig->setRoomSize(0.0f);
    rig->setDamping(0.0f); // Bright 0
    rig->setStereoSens(0.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->roomFeedback(), 0.65f, 1e-6f);
    EXPECT_NEAR(rig->dampingWeight(), 0.35f, 1e-6f);
    EXPECT_EQ(rig->width().lane(0), 0.5f);
    EXPECT_EQ(rig->width().lane(2), 0.5f);
    rig->setRoomSize(1.0f);
    rig->setDamping(1.0f);
    rig->setStereoSens(1.0f);
    rig.ticks(1);
    EXPECT_NEAR(rig->roomFeedback(), 0.95f, 1e-6f);
    EXPECT_EQ(rig->dampingWeight(), 0.0f);
    EXPECT_EQ(rig->width().lane(0), 1.0f);
    EXPECT_EQ(rig->width().lane(2), 0.0f);
}

TEST_F(VaneFreeverbTest, StereoZeroGivesAMonoReverbAndFullWidthKeepsTheSides)
{
    DelayRig<VaneFreeverb> rig(44100.0f);
    rig->setWet(1.0f);
    rig->setStereoSens(0.0f);
    rig.ticks(20);
    const std::vector<float> left = noise(8192, 0.5f, 3);
    const tStereo mono = rig.run(left, std::vector<float>(8192, 0.0f));
    EXPECT_EQ(mono.left, mono.right);
    EXPECT_GT(energy(mono.left), 0.01);

    DelayRig<VaneFreeverb> wide(44100.0f);
    wide->setWet(1.0f);
    wide->setStereoSens(1.0f);
    wide.ticks(20);
    const tStereo out = wide.run(left, std::vector<float>(8192, 0.0f));
    EXPECT_NE(out.left, out.right);
}

TEST_F(VaneFreeverbTest, TrebleIsAButterworthLowPassWithoutPrewarping)
{
    DelayRig<VaneFreeverb> rig(44100.0f);
    for (float x : {0.0f, 0.5f, 1.0f}) {
        rig->setLowPassFilter(x);
        rig.ticks(1);
        float c[5];
        rig->trebleCoefficients(c);
        // b0 = b2, b1 = 2 b0, and unity gain at DC.
        EXPECT_EQ(c[0], c[2]);
        EXPECT_FLOAT_EQ(c[1], 2.0f * c[0]);
        EXPECT_NEAR((c[0] + c[1] + c[2]) / (1.0f - c[3] - c[4]), 1.0f, 1e-3f) << x;
        // The corner (pitch 85 x + 50) sits where the bilinear map without
        // prewarping puts it: |H| = 1/sqrt 2 at fs/pi atan(pi f / fs).
        const double f = 440.0 * std::pow(2.0, (85.0 * x + 50.0 - 69.0) / 12.0);
        const double w = 2.0 * std::atan(M_PI * f / 44100.0);
        EXPECT_NEAR(QZ::DSP::Biquad::magnitude(c[0], c[1], c[2], -c[3], -c[4], w), std::sqrt(0.5), 5e-3) << x;
    }
}

TEST_F(VaneFreeverbTest, ResumeRestartsEveryLaneAtItsTunedLength)
{
    // After noise and a resume, an impulse gives exactly what a new kernel
    // gives; without a pre-delay the impulse reaches the rings in the first
    // frames after the resume.
    for (const float preDelay : {0.1f, 0.0f}) {
        DelayRig<VaneFreeverb> fresh(44100.0f);
        DelayRig<VaneFreeverb> used(44100.0f);
        for (auto* rig : {&fresh, &used}) {
            (*rig)->setWet(1.0f);
            (*rig)->setPreDelay(preDelay);
            rig->ticks(20);
        }
        used.run(noise(30080)); // whole control periods: both resume at the same frame
        used->resume();
        fresh->resume();
        const std::vector<float> x = impulse(20000, 5);
        const tStereo a = fresh.run(x);
        const tStereo b = used.run(x);
        EXPECT_EQ(a.left, b.left) << preDelay;
        EXPECT_EQ(a.right, b.right) << preDelay;
        EXPECT_EQ(used->combLength(0), 1116);
    }
}

// The reverb is time-invariant: an impulse a few hundred frames later, at
// another phase of every ring's cycle, gives the same output bit for bit,
// moved by as many frames, over several cycles of the comb rings (every
// lane's and read entry's wraps, at a rate with two all-pass cycles a comb
// cycle and at one with four).
TEST_F(VaneFreeverbTest, AnImpulseAtAnotherPhaseOfTheRingsGivesTheSameOutputLater)
{
    const struct {
        float fs;
        int allpassCycles;
    } cases[] = {{48000.0f, 2}, {32000.0f, 4}};
    for (const auto& c : cases) {
        const auto render = [&](int at, int frames) {
            DelayRig<VaneFreeverb> rig(c.fs);
            rig->setWet(1.0f);
            rig->setRoomSize(0.9f);
            rig->setPreDelay(0.1f);
            rig.ticks(20);
            return rig.run(impulse(frames, at, 0.5f), impulse(frames, at + 3, -0.25f));
        };
        DelayRig<VaneFreeverb> rig(c.fs);
        ASSERT_EQ(rig->combRing(), c.allpassCycles * rig->allpassRing()) << c.fs;
        const int frames = 3 * rig->combRing();
        const int later = rig->allpassRing() + 333;
        const tStereo a = render(5, frames);
        const tStereo b = render(5 + later, frames + later);
        for (int i = 0; i < frames; ++i) {
            ASSERT_EQ(std::memcmp(&a.left[i], &b.left[i + later], sizeof(float)), 0) << c.fs << " left " << i;
            ASSERT_EQ(std::memcmp(&a.right[i], &b.right[i + later], sizeof(float)), 0) << c.fs << " right " << i;
        }
        // The tail reached the last cycle.
        float last = 0.0f;
        for (int i = 2 * rig->combRing(); i < frames; ++i)
            last = std::max(last, std::fabs(a.left[i]));
        EXPECT_GT(last, 1e-4f) << c.fs;
    }
}

TEST_F(VaneFreeverbTest, InputMuteLetsTheTailDieAndTheDryPass)
{
    DelayRig<VaneFreeverb> rig(44100.0f);
    rig->setWet(0.5f);
    rig.ticks(20);
    rig.run(noise(20000));
    rig->setParamInputMute(true);
    rig.ticks(20);
    const std::vector<float> x = noise(3 * 44100, 0.5f, 9);
    const tStereo out = rig.run(x);
    // After three seconds the reverb has died: the output is 0.75 x the input.
    for (int i = 3 * 44100 - 4410; i < 3 * 44100; ++i)
        ASSERT_NEAR(out.left[i], 0.75f * x[i], 1e-5f);
}

// An owner that could not give the rings their storage gets the dry signal
// only, in blocks and frame by frame alike.
TEST_F(VaneFreeverbTest, WithoutStorageOnlyTheDryPasses)
{
    DelayRig<VaneFreeverb> rig(44100.0f);
    rig->setStorage(nullptr, 0);
    rig->updateRateDependantValues();
    ASSERT_FALSE(rig->hasRings());
    rig->setWet(0.5f);
    rig.ticks(20);
    const std::vector<float> x = noise(1000, 0.5f, 3);
    const tStereo out = rig.run(x, x, 37);
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_EQ(out.left[i], 0.75f * x[i]) << i;
        ASSERT_EQ(out.right[i], 0.75f * x[i]) << i;
    }
    float l = 1.0f, r = 1.0f;
    const float inL = 0.5f, inR = -0.25f;
    const float* in[2] = {&inL, &inR};
    float* frame[2] = {&l, &r};
    rig->processBuffer(in, frame, 1);
    EXPECT_EQ(l, 0.375f);
    EXPECT_EQ(r, -0.1875f);
}

// Input Mute on and off again ramps the input gain, which the pre-delay's
// pushes take frame by frame (four frames' pairs at a time within a block,
// the rest one by one). Blocks of 64 and of 37 frames give the bits of a
// frame at a time through both ramps, with a pre-delay shorter than a block
// (its reads then take the block's own pushes).
TEST_F(VaneFreeverbTest, TheInputGainsRampsGiveTheFrameByFrameBitsInBlocks)
{
    constexpr int kPeriod = 64;
    constexpr int kPart = kPeriod * 60;
    const std::vector<float> left = noise(3 * kPart, 0.5f, 3);
    const std::vector<float> right = noise(3 * kPart, 0.4f, 8);
    auto render = [&](int block) {
        const AudioThreadMode mode;
        DelayRig<VaneFreeverb> rig(48000.0f, kPeriod);
        rig->setPreDelay(0.005f); // 44 frames
        rig->setRoomSize(0.0f);
        rig->setWet(1.0f);
        std::vector<float> out; // each part's left, then its right
        for (int part = 0; part < 3; ++part) {
            if (part > 0)
                rig->setParamInputMute(part == 1);
            const auto from = static_cast<std::ptrdiff_t>(part * kPart);
            const tStereo o = rig.run({left.begin() + from, left.begin() + from + kPart},
                                      {right.begin() + from, right.begin() + from + kPart}, block);
            out.insert(out.end(), o.left.begin(), o.left.end());
            out.insert(out.end(), o.right.begin(), o.right.end());
        }
        return out;
    };
    const std::vector<float> frameByFrame = render(1);
    ASSERT_EQ(frameByFrame.size(), left.size() * 2);
    for (const int block : {64, 37}) {
        const std::vector<float> blocks = render(block);
        ASSERT_EQ(blocks.size(), frameByFrame.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ASSERT_EQ(std::memcmp(&blocks[i], &frameByFrame[i], sizeof(float)), 0) << "block " << block << " at " << i;
    }
    // The mute's ramps reach the output: the muted part's last quarter
    // (left) lies well below the last part's, after the mute is off again.
    EXPECT_LT(energy(frameByFrame, 3 * kPart - kPart / 4, 3 * kPart),
              0.25 * energy(frameByFrame, 5 * kPart - kPart / 4, 5 * kPart));
}

}  // namespace VaneFreeverb_test
