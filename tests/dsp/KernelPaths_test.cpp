// Kernels with more than one path through a block give the same bits on
// each: the input noise reduction on the processor's own path and on the
// baseline x86-64 one (rendered twice from the golden take with loud bursts,
// silence, a steady level and learning, at several settings and rates), in
// blocks (at rest: one frame computed, the rest copied) and frame by frame,
// and the limiter,
// whose blocks at rest below its threshold take a vector pass (rendered in
// blocks of several sizes, in place and not, so that blocks at rest and
// blocks that limit fall on different frames), and the noise gate, whose
// blocks with the gain at rest take a vector pass (likewise), and the
// studio reverb, whose blocks run in stretches between the wraps of its
// rings (rendered in blocks of several sizes and frame by frame); and the
// chain's kernels (the delay, the reverb, the Distortion, the cabinet) on the
// processor's three-operand path and on the baseline one.
#include "dsp/DelayKernelRig.h"
#include "dsp/GoldenTake.h"
#include "dsp/KernelStart.h"
#include "dsp/ModulationRig.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/Distortion_DSP.h"
#include "dsp/src/NoiseGate_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"
#include "dsp/src/QuadDelay_DSP.h"
#include "dsp/src/VaneCabinet_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"
#include "dsp/src/VaneLimiter_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace KernelPaths_test {

namespace {

using namespace QZ::DSP;
using namespace korvane_test;

constexpr int kPeriod = 128;

// Holds the kernels to the baseline path while it lives.
class BaselineOnly {
public:
    BaselineOnly() { CpuFeatures::holdToBaseline(true); }
    ~BaselineOnly() { CpuFeatures::holdToBaseline(false); }
    BaselineOnly(const BaselineOnly&) = delete;
    BaselineOnly& operator=(const BaselineOnly&) = delete;
};

// The index of the first value whose bits differ in two renders of one
// length, or that length when none does.
size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return i;
    return a.size();
}

struct tReductionCase {
    float rate;
    float threshold, release, hiss;
    bool learn; // learning starts a tenth of the way in
};

constexpr tReductionCase kCases[] = {
    {44100.0f, 0.5f, 0.5f, 0.0f, false}, {44100.0f, 0.8f, 0.1f, 1.0f, false}, {96000.0f, 0.2f, 1.0f, 0.5f, true},
    {48000.0f, 0.0f, 0.0f, 0.0f, true},  {22050.0f, 1.0f, 0.9f, 0.3f, false},
};

// The take, a burst far above full scale (and a NaN), then silence long
// enough for the gate to close, a steady level and silence again (for
// `restSeconds`); the right channel quieter and later.
void pathInput(float rate, std::vector<float>& left, std::vector<float>& right, float restSeconds)
{
    left = goldenTake(rate);
    GoldenLcg burst(11);
    for (int i = 0; i < static_cast<int>(rate / 20); ++i)
        left.push_back(static_cast<float>(40.0 * burst.uniform()));
    left.push_back(std::numeric_limits<float>::quiet_NaN());
    left.resize(left.size() + static_cast<size_t>(rate / 2), 0.0f);
    left.resize(left.size() + static_cast<size_t>(rate / 3), 0.3f);
    left.resize(left.size() + static_cast<size_t>(rate * restSeconds), 0.0f);
    right.assign(left.size(), 0.0f);
    for (size_t i = 29; i < left.size(); ++i)
        right[i] = 0.6f * left[i - 29];
}

// In blocks of one control period, each processed in pieces of `piece`
// frames.
// `settled`: whether one more silent frame, after the render, leaves every
// state as it was.
std::vector<float> renderReduction(const tReductionCase& c, int piece = kPeriod, float restSeconds = 0.5f,
                                   bool* settled = nullptr)
{
    startDSPOnce();
    const AudioThreadMode mode;
    NoiseReduction nr;
    startKernel(nr, c.rate);
    nr.setParamThreshold(c.threshold);
    nr.setParamRelease(c.release);
    nr.setParamHissFilter(c.hiss);
    nr.resume();
    std::vector<float> left, right;
    pathInput(c.rate, left, right, restSeconds);
    std::vector<float> out;
    std::vector<float> outL(kPeriod), outR(kPeriod);
    const size_t learnAt = left.size() / 10;
    for (size_t done = 0; done < left.size(); done += kPeriod) {
        const int n = static_cast<int>(std::min<size_t>(kPeriod, left.size() - done));
        if (c.learn && done <= learnAt && learnAt < done + kPeriod)
            nr.setParamLearn();
        nr.onControlRate();
        const float* in[2] = {left.data() + done, right.data() + done};
        float* o[2] = {outL.data(), outR.data()};
        for (int at = 0; at < n; at += piece) {
            const float* pieceIn[2] = {in[0] + at, in[1] + at};
            float* pieceOut[2] = {o[0] + at, o[1] + at};
            nr.processBuffer(pieceIn, pieceOut, std::min(piece, n - at));
        }
        out.insert(out.end(), outL.begin(), outL.begin() + n);
        out.insert(out.end(), outR.begin(), outR.begin() + n);
        out.push_back(nr.getGain());
    }
    out.push_back(nr.getParamThreshold());
    if (settled != nullptr) {
        const NoiseReduction::NoiseReduction_Core before = nr.getCore();
        float l = 0.0f, r = 0.0f;
        nr.processSample(0.0f, 0.0f, l, r);
        *settled = std::memcmp(&before, &nr.getCore(), sizeof before) == 0;
    }
    return out;
}

class NoiseReductionPaths : public ::testing::TestWithParam<int> {};

TEST_P(NoiseReductionPaths, processor_path_gives_the_baseline_bits)
{
    std::vector<float> baseline;
    {
        const BaselineOnly hold;
        EXPECT_FALSE(CpuFeatures::hasSse41());
        baseline = renderReduction(kCases[GetParam()]);
    }
    const std::vector<float> free = renderReduction(kCases[GetParam()]);
    ASSERT_EQ(free.size(), baseline.size());
    const size_t first = firstDifference(free, baseline);
    EXPECT_EQ(first, free.size()) << "first differing value at " << first;
    // The render opened the gate: the comparison covered real work.
    EXPECT_GT(*std::max_element(free.begin(), free.end()), 0.1f);
}

// Blocks at rest (silence or a steady level with the states settled) are
// computed once and copied: the same bits as frame by frame.
TEST_P(NoiseReductionPaths, blocks_at_rest_give_the_bits_of_single_frames)
{
    const std::vector<float> blocks = renderReduction(kCases[GetParam()]);
    const std::vector<float> frames = renderReduction(kCases[GetParam()], 1);
    ASSERT_EQ(blocks.size(), frames.size());
    const size_t first = firstDifference(blocks, frames);
    EXPECT_EQ(first, blocks.size()) << "first differing value at " << first;
}

// With the quickest release the states settle within seconds of silence:
// the last blocks are at rest (one more silent frame changes no state), so
// the copies were taken, and the output is still that of single frames.
TEST(NoiseReductionRest, settled_silence_gives_the_bits_of_single_frames)
{
    const tReductionCase quick = {48000.0f, 0.0f, 0.0f, 0.0f, false};
    bool settled = false;
    const std::vector<float> blocks = renderReduction(quick, kPeriod, 9.0f, &settled);
    const std::vector<float> frames = renderReduction(quick, 1, 9.0f);
    ASSERT_EQ(blocks.size(), frames.size());
    EXPECT_EQ(std::memcmp(blocks.data(), frames.data(), blocks.size() * sizeof(float)), 0);
    EXPECT_TRUE(settled);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseReductionPaths, ::testing::Range(0, static_cast<int>(std::size(kCases))));

// Quiet stretches (one with a NaN and a denormal in it), loud bursts that
// drive the limiter, the volume set anew a third of the way in; split into
// blocks of the given sizes within each control period, in place or not.
template <class Kernel>
std::vector<float> renderInBlocks(Kernel& kernel, const std::vector<int>& blocks, bool inPlace,
                                  const std::function<void(Kernel&)>& midway)
{
    kernel.resume();
    std::vector<float> left = goldenTake(48000.0f);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] *= (i / 3000) % 3 == 0 ? 2.5f : 0.05f;
    left[4321] = std::numeric_limits<float>::quiet_NaN();
    left[4322] = 1e-40f;
    std::vector<float> right(left.size());
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = -0.8f * left[left.size() - 1 - i];
    std::vector<float> outL(left.size()), outR(left.size());
    size_t b = 0;
    for (size_t period = 0; period < left.size(); period += kPeriod) {
        if (period == (left.size() / 3) / kPeriod * kPeriod)
            midway(kernel);
        kernel.onControlRate();
        const size_t end = std::min(left.size(), period + kPeriod);
        for (size_t done = period; done < end; b = (b + 1) % blocks.size()) {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(blocks[b]), end - done));
            const float* in[2] = {left.data() + done, right.data() + done};
            float* out[2] = {outL.data() + done, outR.data() + done};
            if (inPlace) {
                out[0] = left.data() + done;
                out[1] = right.data() + done;
            }
            kernel.processBuffer(in, out, n);
            done += static_cast<size_t>(n);
        }
    }
    if (inPlace)
        return left.insert(left.end(), right.begin(), right.end()), left;
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

std::vector<float> renderLimiter(const std::vector<int>& blocks, bool inPlace)
{
    startDSPOnce();
    const AudioThreadMode mode;
    VaneLimiter limiter;
    startKernel(limiter, 48000.0f);
    limiter.setParamLimit(0.45f);
    limiter.setParamVolume(0.6f);
    limiter.setParamHold(0.0f);
    limiter.setParamRelease(1.0f);
    return renderInBlocks<VaneLimiter>(limiter, blocks, inPlace, [](VaneLimiter& k) { k.setParamVolume(0.4f); });
}

// A short hold and attack and a fast release, so that the gate opens,
// holds, releases onto its floor and opens again many times; the threshold
// set anew a third of the way in.
std::vector<float> renderGate(const std::vector<int>& blocks, bool inPlace)
{
    startDSPOnce();
    const AudioThreadMode mode;
    NoiseGate gate;
    startKernel(gate, 48000.0f);
    gate.setParamThreshold(0.6f);
    gate.setParamHold(0.0f);
    gate.setParamAttack(0.1f);
    gate.setParamRelease(0.0f);
    return renderInBlocks<NoiseGate>(gate, blocks, inPlace, [](NoiseGate& k) { k.setParamThreshold(0.5f); });
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && firstDifference(a, b) == a.size();
}

TEST(LimiterPaths, blocks_at_rest_and_blocks_that_limit_give_the_frame_by_frame_bits)
{
    const std::vector<float> frameByFrame = renderLimiter({1}, false);
    EXPECT_TRUE(sameBits(renderLimiter({128}, false), frameByFrame));
    EXPECT_TRUE(sameBits(renderLimiter({7, 64, 3, 54}, false), frameByFrame));
    EXPECT_TRUE(sameBits(renderLimiter({128}, true), frameByFrame));
    EXPECT_TRUE(sameBits(renderLimiter({5, 123}, true), frameByFrame));
    // The loud stretches came out at the limit (-4 dB), so the limiter
    // worked in them as well as resting in the quiet ones.
    const float peak = std::fabs(*std::max_element(frameByFrame.begin(), frameByFrame.end(),
                                                   [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
    EXPECT_NEAR(peak, 0.631f, 1e-3f);
}

TEST(GatePaths, blocks_at_rest_and_blocks_that_open_or_release_give_the_frame_by_frame_bits)
{
    const std::vector<float> frameByFrame = renderGate({1}, false);
    EXPECT_TRUE(sameBits(renderGate({128}, false), frameByFrame));
    EXPECT_TRUE(sameBits(renderGate({7, 64, 3, 54}, false), frameByFrame));
    EXPECT_TRUE(sameBits(renderGate({128}, true), frameByFrame));
    EXPECT_TRUE(sameBits(renderGate({5, 123}, true), frameByFrame));
    // The gate both passed stretches whole and rested closed in others
    // (thousands of values each), so both kinds of rest were compared.
    size_t passed = 0, closed = 0;
    for (float x : frameByFrame) {
        passed += std::fabs(x) > 0.01f ? 1 : 0;
        closed += std::fabs(x) < 1e-9f ? 1 : 0;
    }
    EXPECT_GT(passed, 1000u);
    EXPECT_GT(closed, 1000u);
}

// Noise long enough for every ring to wrap several times, the wet level and
// the pre-delay set anew a third of the way in (the gains ramp).
std::vector<float> renderReverb(int block)
{
    startDSPOnce();
    const AudioThreadMode mode;
    DelayRig<VaneFreeverb> rig(48000.0f, kPeriod);
    rig->setPreDelay(0.3f);
    rig->setRoomSize(0.9f);
    const std::vector<float> left = noise(kPeriod * 120, 0.5f, 7);
    const std::vector<float> right = noise(kPeriod * 120, 0.3f, 99);
    const size_t third = kPeriod * 40;
    tStereo first = rig.run({left.begin(), left.begin() + third}, {right.begin(), right.begin() + third}, block);
    rig->setWet(0.8f);
    rig->setPreDelay(0.05f);
    const tStereo rest = rig.run({left.begin() + third, left.end()}, {right.begin() + third, right.end()}, block);
    first.left.insert(first.left.end(), rest.left.begin(), rest.left.end());
    first.left.insert(first.left.end(), first.right.begin(), first.right.end());
    first.left.insert(first.left.end(), rest.right.begin(), rest.right.end());
    return first.left;
}

TEST(ReverbPaths, blocks_give_the_frame_by_frame_bits_across_the_wraps_of_the_rings)
{
    const std::vector<float> frameByFrame = renderReverb(1);
    EXPECT_TRUE(sameBits(renderReverb(kPeriod), frameByFrame));
    EXPECT_TRUE(sameBits(renderReverb(37), frameByFrame));
    EXPECT_GT(energy(frameByFrame, kPeriod * 100), 1.0);
}

// The chain's delay, reverb and Distortion, driven hard with a knob moved
// midway (the delay's time, so that its taps glide across the line).
std::vector<float> renderQuadDelay()
{
    startDSPOnce();
    const AudioThreadMode mode;
    DelayRig<QuadDelay> rig(48000.0f, kPeriod);
    rig->setParamTime(0.02f);
    rig->setParamFeedback(0.9f);
    rig->setParamDiffusion(0.7f);
    rig->setParamModDepth(0.8f);
    return renderInBlocks<QuadDelay>(*rig, {37, 128, 5}, false, [](QuadDelay& k) { k.setParamTime(0.01f); });
}

std::vector<float> renderStudioReverb()
{
    startDSPOnce();
    const AudioThreadMode mode;
    DelayRig<VaneFreeverb> rig(48000.0f, kPeriod);
    rig->setPreDelay(0.2f);
    rig->setRoomSize(0.95f);
    return renderInBlocks<VaneFreeverb>(*rig, {37, 128, 5}, true, [](VaneFreeverb& k) { k.setWet(0.9f); });
}

std::vector<float> renderDistortion()
{
    startDSPOnce();
    const AudioThreadMode mode;
    Distortion drive;
    startKernel(drive, 48000.0f);
    drive.setParamDrive(0.8f);
    drive.setParamTreble(0.7f);
    drive.setParamVolume(0.8f);
    drive.setParamTone(0.6f);
    return renderInBlocks<Distortion>(drive, {37, 128, 5}, false, [](Distortion& k) { k.setParamDrive(0.3f); });
}

// Two cabinets at different distances, one panned hard with its phase
// inverted, both sending into the room; the bass moved midway (the shelf
// ramps between still control periods).
std::vector<float> renderCabinet()
{
    startDSPOnce();
    const AudioThreadMode mode;
    DelayMemory memory;
    const auto cabinet = std::make_unique<VaneCabinet>();
    startKernel(*cabinet, 48000.0f);
    cabinet->setStorage(memory.reserve(VaneCabinet::kStorageFloats));
    cabinet->setParamMasterVolume(0.9f);
    for (int slot : {0, 1}) {
        cabinet->setParamCabType(slot, slot == 0 ? 11 : 16);
        cabinet->setParamMicType(slot, 2 * slot + 1);
        cabinet->setParamVolume(slot, 0.6f);
        cabinet->setParamRoom(slot, 0.4f);
        cabinet->setParamDistance(slot, 0.3f + 0.5f * static_cast<float>(slot));
        cabinet->setParamCabOn(slot, true);
    }
    cabinet->setParamPan(1, 1.0f);
    cabinet->setParamPhase(1, true);
    return renderInBlocks<VaneCabinet>(*cabinet, {37, 128, 5}, true, [](VaneCabinet& k) { k.setParamBass(0, 0.9f); });
}

struct tChainCase {
    const char* name;
    std::vector<float> (*render)();
};
const tChainCase kChainCases[] = {
    {"QuadDelay", renderQuadDelay},
    {"StudioReverb", renderStudioReverb},
    {"Distortion", renderDistortion},
    {"Cabinet", renderCabinet}};

class ChainKernelPaths : public ::testing::TestWithParam<tChainCase> {};

TEST_P(ChainKernelPaths, processor_path_gives_the_baseline_bits)
{
    std::vector<float> baseline;
    {
        const BaselineOnly hold;
        EXPECT_FALSE(CpuFeatures::hasAvx());
        baseline = GetParam().render();
    }
    const std::vector<float> free = GetParam().render();
    ASSERT_EQ(free.size(), baseline.size());
    const size_t first = firstDifference(free, baseline);
    EXPECT_EQ(first, free.size()) << "first differing value at " << first;
    EXPECT_GT(energy(free, 0), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ChainKernelPaths, ::testing::ValuesIn(kChainCases),
                         [](const ::testing::TestParamInfo<tChainCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace KernelPaths_test
