// The tube amplifier kernels may compute in another order than the one their
// golden takes were made with, as long as the sound stays what it was, by
// measures at the level of the ear. The figures of the kernels as they were
// before their arithmetic was reordered are stored in TubeSoundRulesData.h:
//
// - At the default and a moderate setting (every knob at 0.7 or less), both
//   into a flat load, the output stays within -80 dB of the stored one
//   (relative RMS of the difference, estimated from a sketch of 64
//   random-sign projections). Into the tests' resonant speaker load the
//   moderate setting is already chaotic: a change of one unit in the last
//   place of every thousandth input sample moves the output by -62 to
//   -87 dB, so there only the extreme setting's figures can judge.
// - At the extreme setting, where the high-gain feedback carries any
//   difference of rounding far, the long-term spectrum stays within +-0.5 dB
//   in every third-octave band from 40 Hz to 16 kHz, the RMS within +-0.1 dB,
//   the pluck's envelope within +-1 dB in every 10 ms window after the first
//   20 ms, and the aliasing of a 3 kHz sine at full drive no higher (to
//   within 0.1 dB: at full drive the Zedo 800's figure itself moves by up
//   to 0.07 dB when single input samples change by one unit in the last
//   place).
//
// The stored figures are those of the kernels before the change of order;
// they are printed with
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintSoundRulesTable*'
// and are not regenerated for a later change of order, which must meet them
// as they are. The Zeruz joined the cases later: its figures were printed
// from its kernel before its own change of order (its arithmetic then as
// when the others' were stored, apart from the supplies' reciprocals taken by
// division, which every kernel's figures met) and appended to the table.
#include "dsp/SoundFigures.h"
#include "dsp/TubeGoldenCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/TubeSoundRulesData.h"

namespace TubeSoundRules_test {

namespace {

using namespace korvane_test;
using namespace korvane_test::tube_cases;
using namespace korvane_test::sound_figures;

constexpr float kAliasingRate = 44100.0f; // 96 and 48 kHz fold 3 kHz harmonics onto harmonics
constexpr double kAliasingTone = 3000.0;
constexpr double kAliasingResolutionDb = 0.1;

double dB(double rms)
{
    return 20.0 * std::log10(rms + 1e-30);
}

size_t pluckFrames(float rate)
{
    return static_cast<size_t>(rate * kGoldenTakeMilliseconds / 1000);
}

// The sketch cases: kernel, rate, default or moderate; the figure cases:
// kernel and rate at the extreme setting.
std::vector<tTubeCase> sketchCases()
{
    return tubeCases({eSetting::eDefault, eSetting::eModerate});
}

std::vector<tTubeCase> extremeCases()
{
    return tubeCases({eSetting::eExtreme});
}

// A 3 kHz sine at 0.5, a quarter of a second to settle and the measured
// stretch after it.
std::vector<float> aliasingTake()
{
    std::vector<float> x(static_cast<size_t>(kAliasingRate / 4) + 32768);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * kAliasingTone * static_cast<double>(i) / kAliasingRate));
    return x;
}

double aliasingOf(eKernel k)
{
    return aliasingDb(renderKernel(k, aliasingTake(), kAliasingRate, eSetting::eExtreme), kAliasingTone,
                      kAliasingRate);
}

class TubeSoundSketch : public ::testing::TestWithParam<int> {};

TEST_P(TubeSoundSketch, output_stays_within_minus_80_dB_of_the_stored_one)
{
    const tTubeCase c = sketchCases()[static_cast<size_t>(GetParam())];
    const tSketchFigures& stored = kTubeSketches[GetParam()];
    const std::vector<float> y = renderTake(c);

    ASSERT_GT(stored.rms, 1e-4) << "the take must sound";
    EXPECT_LE(sketchDifferenceDb(sketch(y), stored.sketch, y.size(), stored.rms), kSketchLimitDb);
}

INSTANTIATE_TEST_SUITE_P(Kernels, TubeSoundSketch, ::testing::Range(0, static_cast<int>(c_iSketchCases)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return tubeCaseName(sketchCases()[static_cast<size_t>(info.param)]);
                         });

class TubeSoundFigures : public ::testing::TestWithParam<int> {};

TEST_P(TubeSoundFigures, extreme_setting_keeps_spectrum_level_and_envelope)
{
    const tTubeCase c = extremeCases()[static_cast<size_t>(GetParam())];
    const float rate = c.rate;
    const tExtremeFigures& stored = kTubeExtremes[GetParam()];
    const std::vector<float> y = renderTake(c);

    EXPECT_NEAR(dB(rms(y)), stored.rmsDb, kRmsToleranceDb);
    const auto bands = thirdOctaveSpectrum(y, rate);
    for (int b = 0; b < kBands; ++b)
        EXPECT_NEAR(bands[static_cast<size_t>(b)], stored.bands[b], kBandToleranceDb) << bandCentre(b) << " Hz";
    const std::vector<double> e = envelope10ms(y, pluckFrames(rate), rate);
    ASSERT_EQ(e.size(), static_cast<size_t>(c_iEnvelopeWindows));
    for (int w = kEnvelopeSkippedWindows; w < c_iEnvelopeWindows; ++w)
        EXPECT_NEAR(e[static_cast<size_t>(w)], stored.envelope[w], kEnvelopeToleranceDb) << "window " << w;
}

INSTANTIATE_TEST_SUITE_P(Kernels, TubeSoundFigures, ::testing::Range(0, static_cast<int>(c_iExtremeCases)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return tubeCaseName(extremeCases()[static_cast<size_t>(info.param)]);
                         });

class TubeSoundAliasing : public ::testing::TestWithParam<int> {};

TEST_P(TubeSoundAliasing, driven_sine_aliases_no_more_than_before)
{
    EXPECT_LE(aliasingOf(static_cast<eKernel>(GetParam())), kTubeAliasingDb[GetParam()] + kAliasingResolutionDb);
}

INSTANTIATE_TEST_SUITE_P(Kernels, TubeSoundAliasing, ::testing::Range(0, kKernelCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kernelName(static_cast<eKernel>(info.param)));
                         });

// The measures see what they are meant to see: a difference of -70 dB fails
// the sketch and one of -90 dB passes; a 1 dB tilt above 1 kHz moves the
// bands there by 1 dB and leaves those below 200 Hz alone.
TEST(TubeSoundMeasures, sketch_and_bands_see_the_differences_they_judge)
{
    const float rate = 44100.0f;
    const std::vector<float> x = goldenTake(rate);
    const double level = rms(x);
    GoldenLcg noise(99);
    std::vector<float> near = x;
    std::vector<float> far = x;
    for (size_t i = 0; i < x.size(); ++i) {
        const double n = noise.uniform() * std::sqrt(3.0) * level;
        near[i] += static_cast<float>(n * std::pow(10.0, -90.0 / 20.0));
        far[i] += static_cast<float>(n * std::pow(10.0, -70.0 / 20.0));
    }
    const tSketch base = sketch(x);
    EXPECT_NEAR(sketchDifferenceDb(sketch(near), base.data(), x.size(), level), -90.0, 2.0);
    EXPECT_NEAR(sketchDifferenceDb(sketch(far), base.data(), x.size(), level), -70.0, 2.0);

    // A one-pole split at 1 kHz: the high part raised by 1 dB.
    std::vector<float> tilted(x.size());
    const double c = 1.0 - std::exp(-2.0 * M_PI * 1000.0 / rate);
    double low = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        low += (x[i] - low) * c;
        tilted[i] = static_cast<float>(low + (x[i] - low) * std::pow(10.0, 1.0 / 20.0));
    }
    const auto before = thirdOctaveSpectrum(x, rate);
    const auto after = thirdOctaveSpectrum(tilted, rate);
    for (int b = 0; b < kBands; ++b) {
        if (bandCentre(b) < 200.0) {
            EXPECT_NEAR(after[b] - before[b], 0.0, 0.3) << bandCentre(b) << " Hz";
        }
        if (bandCentre(b) > 8000.0) {
            EXPECT_NEAR(after[b] - before[b], 1.0, 0.1) << bandCentre(b) << " Hz";
        }
    }
}

// A driven sine's own harmonics do not count as aliasing; a tone between
// them does.
TEST(TubeSoundMeasures, aliasing_counts_only_what_lies_between_harmonics)
{
    std::vector<float> clean(40000);
    std::vector<float> folded(clean.size());
    for (size_t i = 0; i < clean.size(); ++i) {
        const double t = static_cast<double>(i) / kAliasingRate;
        const double w = 2.0 * M_PI * kAliasingTone * t;
        clean[i] = static_cast<float>(std::sin(w) + 0.3 * std::sin(3.0 * w) + 0.1 * std::sin(5.0 * w) +
                                      0.03 * std::sin(7.0 * w));
        folded[i] = clean[i] + static_cast<float>(0.01 * std::sin(2.0 * M_PI * 900.0 * t));
    }
    EXPECT_LT(aliasingDb(clean, kAliasingTone, kAliasingRate), -90.0);
    EXPECT_NEAR(aliasingDb(folded, kAliasingTone, kAliasingRate), dB(0.01 / std::sqrt(2.0) / rms(clean)), 0.5);
}

// How far each kernel lies from its stored figures (for the notes on a change
// of order): the sketch's difference, the largest departure of a band, of the
// RMS and of the envelope, and the aliasing against the stored figure. Run as
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintSoundRulesMargins*'
// (TUBE_KERNEL=<name> for one kernel, as the cases name them).
TEST(TubeSoundRulesTable, DISABLED_PrintSoundRulesMargins)
{
    const char* only = std::getenv("TUBE_KERNEL");
    auto wanted = [only](const tTubeCase& c) {
        return only == nullptr || tubeCaseName(c).rfind(only, 0) == 0;
    };
    for (size_t i = 0; i < sketchCases().size(); ++i) {
        const tTubeCase c = sketchCases()[i];
        if (!wanted(c))
            continue;
        const std::vector<float> y = renderTake(c);
        std::printf("%-28s sketch %7.1f dB\n", tubeCaseName(c).c_str(),
                    sketchDifferenceDb(sketch(y), kTubeSketches[i].sketch, y.size(), kTubeSketches[i].rms));
    }
    for (size_t i = 0; i < extremeCases().size(); ++i) {
        const tTubeCase c = extremeCases()[i];
        if (!wanted(c))
            continue;
        const tExtremeFigures& stored = kTubeExtremes[i];
        const std::vector<float> y = renderTake(c);
        const auto bands = thirdOctaveSpectrum(y, c.rate);
        double band = 0.0;
        for (int b = 0; b < kBands; ++b)
            band = std::max(band, std::fabs(bands[static_cast<size_t>(b)] - stored.bands[b]));
        const std::vector<double> e = envelope10ms(y, pluckFrames(c.rate), c.rate);
        double envelope = 0.0;
        for (int w = kEnvelopeSkippedWindows; w < c_iEnvelopeWindows; ++w)
            envelope = std::max(envelope, std::fabs(e[static_cast<size_t>(w)] - stored.envelope[w]));
        std::printf("%-28s bands %.4f dB, RMS %.4f dB, envelope %.4f dB\n", tubeCaseName(c).c_str(), band,
                    std::fabs(dB(rms(y)) - stored.rmsDb), envelope);
    }
    for (int k = 0; k < kKernelCount; ++k) {
        const eKernel kernel = static_cast<eKernel>(k);
        if (only != nullptr && std::string(kernelName(kernel)).rfind(only, 0) != 0)
            continue;
        std::printf("%-28s aliasing %+.3f dB against the stored figure\n", kernelName(kernel),
                    aliasingOf(kernel) - kTubeAliasingDb[k]);
    }
}

// The generator of TubeSoundRulesData.h (run once, on the kernels before
// their arithmetic was reordered).
TEST(TubeSoundRulesTable, DISABLED_PrintSoundRulesTable)
{
    std::printf("// Generated by TubeSoundRules_test.cpp (DISABLED_PrintSoundRulesTable): the\n"
                "// figures of the tube kernels before their arithmetic was reordered.\n#pragma once\n\n"
                "#include \"dsp/SoundRulesFigures.h\"\n\n#include <cstddef>\n\n"
                "constexpr std::size_t c_iSketchCases = %zu;\nconstexpr std::size_t c_iExtremeCases = %zu;\n\n"
                "inline constexpr tSketchFigures kTubeSketches[c_iSketchCases] = {\n",
                sketchCases().size(), extremeCases().size());
    auto printList = [](const double* v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            std::printf("%s%.9g", i == 0 ? "" : (i % 6 == 0 ? ",\n      " : ", "), v[i]);
    };
    for (const tTubeCase& c : sketchCases()) {
        const std::vector<float> y = renderTake(c);
        const tSketch s = sketch(y);
        std::printf("    // %s\n    {%.17g,\n     {", tubeCaseName(c).c_str(), rms(y));
        for (size_t k = 0; k < s.size(); ++k)
            std::printf("%s%.17g", k == 0 ? "" : (k % 3 == 0 ? ",\n      " : ", "), s[k]);
        std::printf("}},\n");
    }
    std::printf("};\n\ninline constexpr tExtremeFigures kTubeExtremes[c_iExtremeCases] = {\n");
    for (const tTubeCase& c : extremeCases()) {
        const std::vector<float> y = renderTake(c);
        const auto bands = thirdOctaveSpectrum(y, c.rate);
        const std::vector<double> e = envelope10ms(y, pluckFrames(c.rate), c.rate);
        std::printf("    // %s\n    {%.9g,\n     {", tubeCaseName(c).c_str(), dB(rms(y)));
        printList(bands.data(), bands.size());
        std::printf("},\n     {");
        printList(e.data(), e.size());
        std::printf("}},\n");
    }
    std::printf("};\n\ninline constexpr double kTubeAliasingDb[%d] = {\n", kKernelCount);
    for (int k = 0; k < kKernelCount; ++k)
        std::printf("    %.17g, // %s\n", aliasingOf(static_cast<eKernel>(k)), kernelName(static_cast<eKernel>(k)));
    std::printf("};\n");
}

} // namespace

} // namespace TubeSoundRules_test
