// Golden outputs of the tube amplifier kernels: the fixed synthesised take of
// GoldenTake.h (a plucked string, then a sine sweep) at 44.1 and
// 96 kHz, at the default settings and at one extreme setting with a
// cabinet's speaker load. A rework that keeps a kernel's order of arithmetic
// must keep its output within -100 dB of the stored one (relative RMS of the
// difference); one that changes the order is judged by the ear-level figures
// of TubeSoundRules_test.cpp, and this table is then regenerated.
//
// Stored per case: the output's RMS, four projections on fixed random signs
// (which see a change anywhere in the take) and three short excerpts (which
// see it sample by sample). After an intended change of the sound, print the
// new table with
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintGoldenTable*'
// and replace TubeGoldenData.h with its output.
#include "dsp/TubeGoldenCases.h"
#include "dsp/src/CpuFeatures_DSP.h"

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/TubeGoldenData.h"

namespace TubeGolden_test {

namespace {

using namespace QZ::DSP;
using namespace korvane_test;
using namespace korvane_test::tube_cases;

constexpr double kToleranceRelative = 1e-5; // -100 dB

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

std::vector<tTubeCase> allCases()
{
    return tubeCases({eSetting::eDefault, eSetting::eExtreme});
}

class TubeGolden : public ::testing::TestWithParam<int> {};

TEST_P(TubeGolden, output_stays_within_minus_100_dB_of_the_stored_take)
{
    const tTubeCase c = allCases()[static_cast<size_t>(GetParam())];
    const tGoldenCase& golden = kTubeGolden[GetParam()];
    const tFingerprint f = fingerprint(renderTake(c));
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
                         [](const ::testing::TestParamInfo<int>& info) { return tubeCaseName(allCases()[static_cast<size_t>(info.param)]); });

// The buffer loop runs in the AVX encoding where the processor has it and in
// the baseline one elsewhere: both give the same bits, shown on the extreme
// cases, where the resonant load carries any difference to the whole take.
class TubePaths : public ::testing::TestWithParam<int> {};

TEST_P(TubePaths, processor_path_gives_the_baseline_bits)
{
    if (!CpuFeatures::hasAvx())
        GTEST_SKIP() << "this processor takes the baseline path only";
    const tTubeCase c = tubeCases({eSetting::eExtreme})[static_cast<size_t>(GetParam())];
    const std::vector<float> own = renderTake(c);
    CpuFeatures::holdToBaseline(true);
    const std::vector<float> baseline = renderTake(c);
    CpuFeatures::holdToBaseline(false);
    ASSERT_EQ(own.size(), baseline.size());
    EXPECT_EQ(0, std::memcmp(own.data(), baseline.data(), own.size() * sizeof(float)));
}

INSTANTIATE_TEST_SUITE_P(Kernels, TubePaths, ::testing::Range(0, 2 * kKernelCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return tubeCaseName(tubeCases({eSetting::eExtreme})[static_cast<size_t>(info.param)]);
                         });

// A host may hand a control period over in pieces. The buffer loop carries
// every state from one buffer to the next (the frame's head, which a
// kernel may run ahead of the frame before's last sub-step, included): a
// period in buffers of 1, 37, 64 and 26 frames (so buffers that end inside
// the input's stretches, a one-frame buffer and one of a whole stretch)
// gives the bits of the period in one buffer, on the extreme settings with
// the resonant load.
template <class Kernel>
std::vector<float> renderInPieces(const std::vector<float>& input, float rate, const std::vector<int>& pieces)
{
    startCurvesAsAtStartUp();
    const AudioThreadMode mode;
    auto kernel = std::make_unique<Kernel>();
    prepareKernel(*kernel, rate);
    defaults(*kernel);
    extreme(*kernel);
    kernel->setCabinetImpedance(3, kResonantSpeakerRow);
    std::vector<float> left(input.size()), right(input.size());
    size_t done = 0;
    size_t piece = 0;
    while (done < input.size()) {
        kernel->onControlRate();
        const size_t periodEnd = std::min(done + kControlPeriod, input.size());
        while (done < periodEnd) {
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(pieces[piece]), periodEnd - done));
            piece = (piece + 1) % pieces.size();
            const float* in[2] = {input.data() + done, input.data() + done};
            float* out[2] = {left.data() + done, right.data() + done};
            kernel->processBuffer(in, out, n);
            done += static_cast<size_t>(n);
        }
    }
    return left;
}

template <class Kernel>
void expectSplitPeriodsGiveTheSameBits()
{
    const float rate = 44100.0f;
    std::vector<float> take = goldenTake(rate);
    take.resize(std::min<size_t>(take.size(), 20000));
    const std::vector<float> whole = renderInPieces<Kernel>(take, rate, {kControlPeriod});
    const std::vector<float> pieces = renderInPieces<Kernel>(take, rate, {1, 37, 64, 26});
    ASSERT_EQ(whole.size(), pieces.size());
    size_t first = 0;
    while (first < whole.size() && std::memcmp(&whole[first], &pieces[first], sizeof(float)) == 0)
        ++first;
    EXPECT_EQ(first, whole.size()) << "first differing frame";
}

TEST(TubeBuffers, a_control_period_in_pieces_gives_the_bits_of_one_buffer)
{
    expectSplitPeriodsGiveTheSameBits<VaneJCM>();
    expectSplitPeriodsGiveTheSameBits<VaneVevozIdu>();
    expectSplitPeriodsGiveTheSameBits<VaneZeruz>();
    expectSplitPeriodsGiveTheSameBits<VaneFender>();
}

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
    for (const tTubeCase& c : allCases()) {
        const tFingerprint f = fingerprint(renderTake(c));
        std::printf("    // %s\n    {%.17g,\n     {", tubeCaseName(c).c_str(), f.rms);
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
