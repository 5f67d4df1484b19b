// Golden outputs of per-sample kernels whose speed work keeps the arithmetic
// in the same order: the input noise reduction, the noise gate, the tuner's
// pitch detector, the drive pedals, the delay and the studio reverb. Their output must stay bit for bit what it was: each
// case stores a checksum of every output sample's bits (and the output's
// RMS, to show how far a failing case is off).
//
// After an intended change of the sound, print the new values with
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintKernelGolden*'
// and replace the tables below. The input noise reduction may also change
// its order of arithmetic within the figures of its sound rules
// (NoiseReductionSoundRules_test.cpp); its rows are then printed anew.
#include "dsp/DelayKernelRig.h"
#include "dsp/GoldenTake.h"
#include "dsp/KernelStart.h"
#include "dsp/ModulationRig.h"
#include "dsp/ReductionTake.h"
#include "dsp/src/BigFuzzPsi_DSP.h"
#include "dsp/src/Cat_DSP.h"
#include "dsp/src/Demon_DSP.h"
#include "dsp/src/Distortion_DSP.h"
#include "dsp/src/FuzzAce_DSP.h"
#include "dsp/src/GainBoost_DSP.h"
#include "dsp/src/GuitarPitchDetector_DSP.h"
#include "dsp/src/NoiseGate_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"
#include "dsp/src/QuadDelay_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"
#include "dsp/src/SansAmp_DSP.h"
#include "dsp/src/VaneTrebleBooster_DSP.h"
#include "dsp/src/Zedavedo_DSP.h"
#include "dsp/src/Zone_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KernelGolden_test {

namespace {

using namespace QZ::DSP;
using namespace korvane_test;
using namespace korvane_test::reduction_take;

struct tGolden {
    uint64_t checksum;
    double rms;
};

constexpr int kPeriod = 128;

tGoldenSum sumOf(const tStereo& out)
{
    tGoldenSum sum;
    sum.addStereo(out.left, out.right);
    return sum;
}

// Resumes the kernel and runs the noise reduction's stereo take through it;
// sums both outputs.
template <class Kernel>
tGoldenSum runStereo(Kernel& kernel, float rate)
{
    return sumOf(runReductionTake(kernel, rate));
}

tGoldenSum renderReduction(const tReductionCase& c)
{
    return sumOf(renderReductionTake(c));
}

// The noise gate as the amp analyser sets it, and with a high threshold,
// a long hold and a slow attack.
struct tGateCase {
    float rate;
    float threshold, hold, attack, release;
};

constexpr tGateCase kGateCases[] = {
    {48000.0f, 0.5f, 0.0f, 0.3f, 0.5f},
    {96000.0f, 0.8f, 0.7f, 0.9f, 0.2f},
};

tGoldenSum renderGate(const tGateCase& c)
{
    startDSPOnce();
    const AudioThreadMode mode;
    NoiseGate gate;
    startKernel(gate, c.rate);
    gate.setParamThreshold(c.threshold);
    gate.setParamHold(c.hold);
    gate.setParamAttack(c.attack);
    gate.setParamRelease(c.release);
    return runStereo(gate, c.rate);
}

// The delay (a short time with feedback, diffusion and modulation) and the
// studio reverb (with pre-delay), with the memory their owners give them.
template <class Kernel>
tGoldenSum renderTail(float rate, void (*setUp)(Kernel&))
{
    startDSPOnce();
    const AudioThreadMode mode;
    DelayRig<Kernel> rig(rate, kPeriod);
    setUp(*rig);
    std::vector<float> left, right;
    reductionInput(rate, left, right);
    return sumOf(rig.run(left, right));
}

void setUpDelay(QuadDelay& k)
{
    k.setParamTime(0.3f);
    k.setParamFeedback(0.6f);
    k.setParamDiffusion(0.5f);
    k.setParamModDepth(0.5f);
}
void setUpReverb(VaneFreeverb& k)
{
    k.setPreDelay(0.5f);
}

tGoldenSum renderTailCase(int c)
{
    const float rate = c % 2 == 0 ? 44100.0f : 96000.0f;
    return c < 2 ? renderTail<QuadDelay>(rate, setUpDelay) : renderTail<VaneFreeverb>(rate, setUpReverb);
}

// A drive pedal with every knob at 0.7 (their own setters differ from pedal
// to pedal; a switch reads 0.7 as on).
template <class Kernel>
struct OpenKnobs : Kernel {
    using Kernel::setKnob;
};

template <class Kernel>
tGoldenSum renderDrive(float rate)
{
    startCurvesAsAtStartUp();
    const AudioThreadMode mode;
    auto kernel = std::make_unique<OpenKnobs<Kernel>>();
    startKernel(*kernel, rate);
    for (int k = 0; k < 12; ++k)
        kernel->setKnob(k, 0.7f);
    return runStereo(*kernel, rate);
}

struct tDriveCase {
    const char* name;
    std::function<tGoldenSum(float)> render;
};

const std::vector<tDriveCase>& driveCases()
{
    static const std::vector<tDriveCase> cases = {
        {"BigFuzzPsi", renderDrive<BigFuzzPsi>}, {"Cat", renderDrive<Cat>},
        {"Demon", renderDrive<Demon>},           {"Distortion", renderDrive<Distortion>},
        {"FuzzAce", renderDrive<FuzzAce>},       {"GainBoost", renderDrive<GainBoost>},
        {"SansAmp", renderDrive<SansAmp>},       {"TrebleBooster", renderDrive<VaneTrebleBooster>},
        {"Zedavedo", renderDrive<Zedavedo>},     {"Zone", renderDrive<Zone>},
    };
    return cases;
}

constexpr float kDriveRates[] = {44100.0f, 96000.0f};

// Per sample, the frequency and the gate the tuner reads.
tGoldenSum renderDetector(float rate)
{
    const AudioThreadMode mode;
    GuitarPitchDetector d;
    d.setSampleRate(rate);
    tGoldenSum sum;
    for (float x : goldenTake(rate)) {
        d.process(x);
        sum.add(d.getFrequency());
        sum.add(d.getGate());
    }
    return sum;
}

constexpr float kDetectorRates[] = {44100.0f, 96000.0f};

// Generated by DISABLED_PrintKernelGolden.
constexpr tGolden kReductionGolden[] = {
    {0x3c6c925c86692bd9ull, 0.20801917796563935},
    {0x7bda75db3148aeb2ull, 0.13846449548778922},
    {0xcfc7b94cd19b8ff4ull, 0.21080002658539268},
    {0xfc53ff99eee96a16ull, 0.13376005020747164},
};
constexpr tGolden kDetectorGolden[] = {
    {0x734580e0244e3c40ull, 413.36262131233946},
    {0xb88536bcae68be16ull, 442.96798476481104},
};

void expectGolden(const tGoldenSum& sum, const tGolden& golden)
{
    ASSERT_GT(golden.rms, 1e-4) << "the take must sound";
    EXPECT_EQ(sum.checksum, golden.checksum) << "RMS " << sum.rms() << ", stored " << golden.rms;
    EXPECT_NEAR(sum.rms(), golden.rms, 1e-9 * golden.rms);
}

// Per drive case, 44.1 kHz then 96 kHz.
constexpr tGolden kDriveGolden[] = {
    {0xcb5af6450341369dull, 0.90161553667743788}, // BigFuzzPsi
    {0x914458466b7ac079ull, 0.77410812458529621}, // BigFuzzPsi
    {0x34fd04f9993b8429ull, 0.077938023325060737}, // Cat
    {0x2f758f42adb01e75ull, 0.076042878143555551}, // Cat
    {0xbb627f8d8248e179ull, 0.43693332188194939}, // Demon
    {0x35cdb3065512ee55ull, 0.42120582028732872}, // Demon
    {0x903ef93e778620d9ull, 0.079388916155596415}, // Distortion
    {0x30b647c9fcd7e7edull, 0.087788303223775122}, // Distortion
    {0x83bdda2559f56249ull, 6.4762657060004587}, // FuzzAce
    {0x68b021148c3b8915ull, 6.6873191641630401}, // FuzzAce
    {0x3acb6237d326f8e9ull, 2.3187975502536635}, // GainBoost
    {0x0374206066225125ull, 2.3389807041852757}, // GainBoost
    {0x000c1d758c5ea2c5ull, 0.7185407029874632}, // SansAmp
    {0xe2c296790f8365b1ull, 0.6057919010200965}, // SansAmp
    {0xf087ae9fa9617df9ull, 3.76357755364914}, // TrebleBooster
    {0x47ba884f4e28c05aull, 3.5190733465483297}, // TrebleBooster
    {0x3deb65f2cbb68a91ull, 0.33618917450938568}, // Zedavedo
    {0xfc459b8ce11185adull, 0.3427836683166921}, // Zedavedo
    {0x995bac6e1d5ab4fdull, 0.166778841722104}, // Zone
    {0xdfc4844ade5df81dull, 0.16217885595457543}, // Zone
};

class DriveGolden : public ::testing::TestWithParam<int> {};

TEST_P(DriveGolden, output_is_bit_identical_to_the_stored_take)
{
    const tDriveCase& c = driveCases()[static_cast<size_t>(GetParam() / 2)];
    expectGolden(c.render(kDriveRates[GetParam() % 2]), kDriveGolden[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Pedals, DriveGolden, ::testing::Range(0, 20), [](const ::testing::TestParamInfo<int>& info) {
    return std::string(driveCases()[static_cast<size_t>(info.param / 2)].name) + (info.param % 2 == 0 ? "_44k1" : "_96k");
});

constexpr tGolden kGateGolden[] = {
    {0x565122a41995fac5ull, 0.20953690553956034},
    {0x1d857ef99cb6907eull, 0.2117960874578847},
};

class NoiseGateGolden : public ::testing::TestWithParam<int> {};

TEST_P(NoiseGateGolden, output_is_bit_identical_to_the_stored_take)
{
    expectGolden(renderGate(kGateCases[GetParam()]), kGateGolden[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseGateGolden, ::testing::Range(0, 2));

// Delay at 44.1 and 96 kHz, then the reverb.
constexpr tGolden kTailGolden[] = {
    {0x3a10ae85ceaa3c54ull, 0.15729981978859894},
    {0x383f6ba81b9c67aaull, 0.15768032904395579},
    {0x3e63105f2f7b7cb3ull, 0.16489818737497758},
    {0x4914a4177ecd8836ull, 0.16526351333366004},
};

class DelayReverbGolden : public ::testing::TestWithParam<int> {};

TEST_P(DelayReverbGolden, output_is_bit_identical_to_the_stored_take)
{
    expectGolden(renderTailCase(GetParam()), kTailGolden[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Kernels, DelayReverbGolden, ::testing::Range(0, 4));

class NoiseReductionGolden : public ::testing::TestWithParam<int> {};

TEST_P(NoiseReductionGolden, output_is_bit_identical_to_the_stored_take)
{
    expectGolden(renderReduction(kReductionCases[GetParam()]), kReductionGolden[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseReductionGolden, ::testing::Range(0, 4));

class PitchDetectorGolden : public ::testing::TestWithParam<int> {};

TEST_P(PitchDetectorGolden, readings_are_bit_identical_to_the_stored_take)
{
    expectGolden(renderDetector(kDetectorRates[GetParam()]), kDetectorGolden[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Rates, PitchDetectorGolden, ::testing::Range(0, 2));

TEST(KernelGoldenTable, DISABLED_PrintKernelGolden)
{
    std::printf("constexpr tGolden kReductionGolden[] = {\n");
    for (const tReductionCase& c : kReductionCases) {
        const tGoldenSum s = renderReduction(c);
        std::printf("    {0x%016" PRIx64 "ull, %.17g},\n", s.checksum, s.rms());
    }
    std::printf("};\nconstexpr tGolden kDetectorGolden[] = {\n");
    for (float rate : kDetectorRates) {
        const tGoldenSum s = renderDetector(rate);
        std::printf("    {0x%016" PRIx64 "ull, %.17g},\n", s.checksum, s.rms());
    }
    std::printf("};\nconstexpr tGolden kGateGolden[] = {\n");
    for (const tGateCase& c : kGateCases) {
        const tGoldenSum s = renderGate(c);
        std::printf("    {0x%016" PRIx64 "ull, %.17g},\n", s.checksum, s.rms());
    }
    std::printf("};\nconstexpr tGolden kTailGolden[] = {\n");
    for (int c = 0; c < 4; ++c) {
        const tGoldenSum s = renderTailCase(c);
        std::printf("    {0x%016" PRIx64 "ull, %.17g},\n", s.checksum, s.rms());
    }
    std::printf("};\nconstexpr tGolden kDriveGolden[] = {\n");
    for (const tDriveCase& c : driveCases()) {
        for (float rate : kDriveRates) {
            const tGoldenSum s = c.render(rate);
            std::printf("    {0x%016" PRIx64 "ull, %.17g}, // %s\n", s.checksum, s.rms(), c.name);
        }
    }
    std::printf("};\n");
}

} // namespace

}  // namespace KernelGolden_test
