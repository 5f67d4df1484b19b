// Golden outputs of the tube amplifier kernels: the fixed synthesised take of
// GoldenTake.h (a plucked string, then a sine sweep) at 44.1 and
// 96 kHz, at the default settings and at one extreme setting with a
// cabinet's speaker load. Any rework of a kernel's arithmetic must keep its
// output within -100 dB of the stored one (relative RMS of the difference).
//
// Stored per case: the output's RMS, four projections on fixed random signs
// (which see a change anywhere in the take) and three short excerpts (which
// see it sample by sample). After an intended change of the sound, print the
// new table with
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintGoldenTable*'
// and replace TubeGoldenData.h with its output.
#include "dsp/GoldenTake.h"
#include "dsp/ModulationRig.h"
#include "dsp/TubeKernelTestSupport.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneFender_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneSVT_DSP.h"
#include "dsp/src/VaneVevozIdu_DSP.h"
#include "support/SpeakerRows.h"

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/TubeGoldenData.h"

namespace TubeGolden_test {

namespace {

using namespace QZ::DSP;
using namespace korvane_test;

constexpr double kToleranceRelative = 1e-5; // -100 dB

enum class eKernel { eZedo800, eVidedavu, eDARir, eVezavadez, eDaruzUvi, eDadiZO, eVevozIdu };

const char* kernelName(eKernel k)
{
    static const char* const names[] = {"Zedo800", "Videdavu", "DARir", "Vezavadez", "DaruzUvi", "DadiZO", "VevozIdu"};
    return names[static_cast<int>(k)];
}

// The extreme settings: everything that drives the circuit at its top, the
// supply at its softest, a cabinet's resonant load.
void extreme(VaneJCM& k)
{
    k.setParamPreVolume(1.0f);
    k.setParamMaster(1.0f);
    k.setParamHiGain(true);
    k.setParamTreble(1.0f);
    k.setParamPresence(1.0f);
    k.setParamSag(1.0f);
    k.setParamVariac(0.2f);
}
void extreme(VaneBassman& k)
{
    k.setParamVolBright(1.0f);
    k.setParamVolNormal(1.0f);
    k.setParamBass(1.0f);
    k.setParamTreble(0.0f);
    k.setParamSag(1.0f);
    k.setParamBias(1.0f);
}
void extreme(VaneAC30& k)
{
    k.setParamNormalVolume(1.0f);
    k.setParamBrilliantVolume(1.0f);
    k.setParamTremoloSpeed(0.8f);
    k.setParamTremoloDepth(1.0f);
    k.setParamHz(true);
    k.setParamSag(1.0f);
    k.setParamResponse(1.0f);
}
void extreme(VaneRectifier& k)
{
    k.setParamMode(3);
    k.setParamGain(1.0f);
    k.setParamMaster(1.0f);
    k.setParamMid(0.0f);
    k.setParamPresence(1.0f);
    k.setParamSag(1.0f);
    k.setParamVariac(0.9f);
}
void extreme(VaneFender& k)
{
    k.setParamVolume(1.0f);
    k.setParamBright(true);
    k.setParamTreble(1.0f);
    k.setParamReverbOn(true);
    k.setParamReverbLevel(1.0f);
    k.setParamVibratoOn(true);
    k.setParamVibIntens(1.0f);
    k.setParamVibSpeed(0.7f);
    k.setParamSag(1.0f);
}
void extreme(VaneSVT& k)
{
    k.setParamGain(1.0f);
    k.setParamDrive(1.0f);
    k.setParamVolume(1.0f);
    k.setParamUltraLo(true);
    k.setParamUltraHi(true);
    k.setParamBright(true);
    k.setParamGraphicOn(true);
    k.setParamGraphic40Hz(1.0f);
    k.setParamGraphic2kHz(0.0f);
    k.setParamGraphic10kHz(1.0f);
}
void extreme(VaneVevozIdu& k)
{
    k.setParamVolBright(1.0f);
    k.setParamVolNormal(1.0f);
    k.setParamTone(1.0f);
    k.setParamHz(true);
    k.setParamSag(1.0f);
    k.setParamBias(0.0f);
}

// The settings a new component plays with: the knob defaults, and for the
// Vezavadez the Clean mode its audio unit hands over at init.
template <class Kernel>
void defaults(Kernel&)
{
}
void defaults(VaneRectifier& k)
{
    k.setParamMode(0);
}

template <class Kernel>
std::vector<float> render(float rate, bool extremeSetting)
{
    const std::vector<float> input = goldenTake(rate);
    startCurvesAsAtStartUp();
    // The processor mode of the audio thread, whatever earlier tests left.
    const AudioThreadMode mode;
    DelayMemory memory;
    auto kernel = std::make_unique<Kernel>();
    if constexpr (requires(Kernel& k) { k.setReverbStorage(nullptr, 0); }) {
        memory.reserve(Kernel::reverbStorageFloatsFor(rate));
        kernel->setReverbStorage(memory.data(), memory.size());
    }
    prepareKernel(*kernel, rate);
    defaults(*kernel);
    if (extremeSetting) {
        extreme(*kernel);
        kernel->setCabinetImpedance(3, kResonantSpeakerRow);
    }
    return runKernel(*kernel, input);
}

std::vector<float> renderCase(eKernel k, float rate, bool extremeSetting)
{
    switch (k) {
    case eKernel::eZedo800: return render<VaneJCM>(rate, extremeSetting);
    case eKernel::eVidedavu: return render<VaneBassman>(rate, extremeSetting);
    case eKernel::eDARir: return render<VaneAC30>(rate, extremeSetting);
    case eKernel::eVezavadez: return render<VaneRectifier>(rate, extremeSetting);
    case eKernel::eDaruzUvi: return render<VaneFender>(rate, extremeSetting);
    case eKernel::eDadiZO: return render<VaneSVT>(rate, extremeSetting);
    case eKernel::eVevozIdu: return render<VaneVevozIdu>(rate, extremeSetting);
    }
    return {};
}

// What a case stores of its output.
struct tFingerprint {
    double rms = 0.0;
    std::array<double, c_iGoldenProjections> projections{};
    std::array<float, c_iGoldenExcerpts * c_iGoldenExcerptLength> excerpt{};
};

size_t excerptStart(size_t frames, int e)
{
    static constexpr double where[c_iGoldenExcerpts] = {0.23, 0.61, 0.97};
    return static_cast<size_t>(where[e] * static_cast<double>(frames));
}

tFingerprint fingerprint(const std::vector<float>& y)
{
    tFingerprint f;
    double energy = 0.0;
    for (float v : y)
        energy += static_cast<double>(v) * v;
    f.rms = std::sqrt(energy / static_cast<double>(y.size()));
    for (int p = 0; p < c_iGoldenProjections; ++p) {
        GoldenLcg signs(0xC0FFEEu + static_cast<uint32_t>(p));
        double sum = 0.0;
        for (float v : y)
            sum += (signs.next() & 0x80000000u) != 0 ? v : -static_cast<double>(v);
        f.projections[p] = sum;
    }
    for (int e = 0; e < c_iGoldenExcerpts; ++e) {
        const size_t start = excerptStart(y.size(), e);
        for (int i = 0; i < c_iGoldenExcerptLength; ++i)
            f.excerpt[e * c_iGoldenExcerptLength + i] = y[start + i];
    }
    return f;
}

struct tCase {
    eKernel kernel;
    float rate;
    bool extreme;
};

std::vector<tCase> allCases()
{
    std::vector<tCase> cases;
    for (int k = 0; k <= static_cast<int>(eKernel::eVevozIdu); ++k)
        for (float rate : {44100.0f, 96000.0f})
            for (bool e : {false, true})
                cases.push_back({static_cast<eKernel>(k), rate, e});
    return cases;
}

std::string caseName(const tCase& c)
{
    return std::string(kernelName(c.kernel)) + (c.rate < 50000.0f ? "_44k1" : "_96k") + (c.extreme ? "_extreme" : "_default");
}

class TubeGolden : public ::testing::TestWithParam<int> {};

TEST_P(TubeGolden, output_stays_within_minus_100_dB_of_the_stored_take)
{
    const tCase c = allCases()[static_cast<size_t>(GetParam())];
    const tGoldenCase& golden = kTubeGolden[GetParam()];
    const tFingerprint f = fingerprint(renderCase(c.kernel, c.rate, c.extreme));
    const size_t frames = 2 * static_cast<size_t>(c.rate * kGoldenTakeMilliseconds / 1000);

    ASSERT_GT(golden.rms, 1e-4) << "the take must sound";
    EXPECT_NEAR(f.rms, golden.rms, kToleranceRelative * golden.rms);
    // A difference of relative RMS 1e-5 that does not follow the signs moves
    // a projection by about 1e-5 x rms x sqrt(frames); allow eight times it.
    const double projectionTolerance = 8.0 * kToleranceRelative * golden.rms * std::sqrt(static_cast<double>(frames));
    for (int p = 0; p < c_iGoldenProjections; ++p)
        EXPECT_NEAR(f.projections[p], golden.projections[p], projectionTolerance) << "projection " << p;
    double difference = 0.0;
    for (size_t i = 0; i < f.excerpt.size(); ++i) {
        const double d = static_cast<double>(f.excerpt[i]) - golden.excerpt[i];
        difference += d * d;
    }
    const double relative = std::sqrt(difference / static_cast<double>(f.excerpt.size())) / golden.rms;
    EXPECT_LE(relative, kToleranceRelative) << "excerpts differ by " << 20.0 * std::log10(relative + 1e-30) << " dB";
}

INSTANTIATE_TEST_SUITE_P(Kernels, TubeGolden, ::testing::Range(0, static_cast<int>(c_iGoldenCases)),
                         [](const ::testing::TestParamInfo<int>& info) { return caseName(allCases()[static_cast<size_t>(info.param)]); });

TEST(TubeGoldenTable, covers_every_case)
{
    EXPECT_EQ(allCases().size(), c_iGoldenCases);
}

// The generator of TubeGoldenData.h (run by hand after an intended change).
TEST(TubeGoldenTable, DISABLED_PrintGoldenTable)
{
    std::printf("// Generated by TubeGolden_test.cpp (DISABLED_PrintGoldenTable): the stored\n"
                "// fingerprints of the tube kernels' golden takes.\n#pragma once\n\n#include <cstddef>\n\n"
                "constexpr int c_iGoldenProjections = %d;\nconstexpr int c_iGoldenExcerpts = %d;\n"
                "constexpr int c_iGoldenExcerptLength = %d;\nconstexpr std::size_t c_iGoldenCases = %zu;\n\n"
                "struct tGoldenCase {\n    double rms;\n    double projections[c_iGoldenProjections];\n"
                "    float excerpt[c_iGoldenExcerpts * c_iGoldenExcerptLength];\n};\n\n"
                "inline constexpr tGoldenCase kTubeGolden[c_iGoldenCases] = {\n",
                c_iGoldenProjections, c_iGoldenExcerpts, c_iGoldenExcerptLength, allCases().size());
    for (const tCase& c : allCases()) {
        const tFingerprint f = fingerprint(renderCase(c.kernel, c.rate, c.extreme));
        std::printf("    // %s\n    {%.17g,\n     {", caseName(c).c_str(), f.rms);
        for (int p = 0; p < c_iGoldenProjections; ++p)
            std::printf("%s%.17g", p != 0 ? ", " : "", f.projections[p]);
        std::printf("},\n     {");
        for (size_t i = 0; i < f.excerpt.size(); ++i)
            std::printf("%s%.9ef", i == 0 ? "" : (i % 6 == 0 ? ",\n      " : ", "), static_cast<double>(f.excerpt[i]));
        std::printf("}},\n");
    }
    std::printf("};\n");
}

} // namespace

}  // namespace TubeGolden_test
