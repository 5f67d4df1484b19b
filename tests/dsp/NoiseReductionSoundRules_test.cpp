// The input noise reduction may compute its gain recursion in another order
// than the one its golden takes were made with, as long as the sound stays
// what it was, by measures at the level of the ear. The figures of the
// kernel before its arithmetic was reordered are stored in
// NoiseReductionSoundRulesData.h:
//
// - At the default and moderate settings (every knob at 0.7 or less) the
//   stereo output stays within -80 dB of the stored one (relative RMS of the
//   difference, estimated from a sketch of 64 random-sign projections).
// - At the extreme setting (high threshold, shortest release, full hiss
//   filter) each channel's long-term spectrum stays within +-0.5 dB in every
//   third-octave band from 40 Hz to 16 kHz, its RMS within +-0.1 dB and the
//   pluck's envelope within +-1 dB in every 10 ms window after the first
//   20 ms.
//
// The kernel is a gain and a first-order filter driven by a level detector:
// nearly linear, so it adds no aliasing of its own to judge.
//
// The stored figures are those of the kernel before the change of order;
// they are printed with
//   dsp_tests --gtest_also_run_disabled_tests --gtest_filter='*PrintNoiseReductionSoundRules*'
// and are not regenerated for a later change of order, which must meet them
// as they are.
#include "dsp/ReductionTake.h"
#include "dsp/SoundFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/NoiseReductionSoundRulesData.h"

namespace NoiseReductionSoundRules_test {

namespace {

using namespace korvane_test;
using namespace korvane_test::reduction_take;
using namespace korvane_test::sound_figures;

constexpr double kSketchLimitDb = -80.0;
constexpr double kBandToleranceDb = 0.5;
constexpr double kRmsToleranceDb = 0.1;
constexpr double kEnvelopeToleranceDb = 1.0;
constexpr int kEnvelopeSkippedWindows = 2; // the first 20 ms

// The golden test's moderate cases, and Audio In's own setting (its gate's
// release and hiss filter at 0.5).
constexpr tReductionCase kSketchCases[] = {
    kReductionCases[0],
    kReductionCases[2],
    {48000.0f, 0.5f, 0.5f, 0.5f},
};

// The golden test's extreme cases.
constexpr tReductionCase kExtremeCases[] = {
    kReductionCases[1],
    kReductionCases[3],
};

static_assert(std::size(kSketchCases) == c_iReductionSketchCases);
static_assert(std::size(kExtremeCases) == c_iReductionExtremeCases);
static_assert(c_iSketchSize == kSketchSize && c_iBands == kBands);

double dB(double rms)
{
    return 20.0 * std::log10(rms + 1e-30);
}

// Both channels frame by frame, as one signal.
std::vector<float> interleaved(const tStereo& y)
{
    std::vector<float> x;
    x.reserve(2 * y.left.size());
    for (size_t i = 0; i < y.left.size(); ++i) {
        x.push_back(y.left[i]);
        x.push_back(y.right[i]);
    }
    return x;
}

size_t pluckFrames(float rate)
{
    return static_cast<size_t>(rate * kGoldenTakeMilliseconds / 1000);
}

class NoiseReductionSoundSketch : public ::testing::TestWithParam<int> {};

TEST_P(NoiseReductionSoundSketch, output_stays_within_minus_80_dB_of_the_stored_one)
{
    const tSketchFigures& stored = kReductionSketches[GetParam()];
    const std::vector<float> y = interleaved(renderReductionTake(kSketchCases[GetParam()]));

    ASSERT_GT(stored.rms, 1e-4) << "the take must sound";
    EXPECT_LE(sketchDifferenceDb(sketch(y), stored.sketch, y.size(), stored.rms), kSketchLimitDb);
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseReductionSoundSketch,
                         ::testing::Range(0, static_cast<int>(c_iReductionSketchCases)));

class NoiseReductionSoundFigures : public ::testing::TestWithParam<int> {};

TEST_P(NoiseReductionSoundFigures, extreme_setting_keeps_spectrum_level_and_envelope)
{
    const tReductionCase& c = kExtremeCases[GetParam()];
    const tStereo y = renderReductionTake(c);
    const std::vector<float>* channels[2] = {&y.left, &y.right};
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const tExtremeFigures& stored = kReductionExtremes[GetParam()][ch];
        const std::vector<float>& x = *channels[ch];
        EXPECT_NEAR(dB(rms(x)), stored.rmsDb, kRmsToleranceDb);
        const auto bands = thirdOctaveSpectrum(x, c.rate);
        for (int b = 0; b < kBands; ++b)
            EXPECT_NEAR(bands[static_cast<size_t>(b)], stored.bands[b], kBandToleranceDb) << bandCentre(b) << " Hz";
        const std::vector<double> e = envelope10ms(x, pluckFrames(c.rate), c.rate);
        ASSERT_EQ(e.size(), static_cast<size_t>(c_iEnvelopeWindows));
        for (int w = kEnvelopeSkippedWindows; w < c_iEnvelopeWindows; ++w)
            EXPECT_NEAR(e[static_cast<size_t>(w)], stored.envelope[w], kEnvelopeToleranceDb) << "window " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, NoiseReductionSoundFigures,
                         ::testing::Range(0, static_cast<int>(c_iReductionExtremeCases)));

// The generator of NoiseReductionSoundRulesData.h (run once, on the kernel
// before its arithmetic was reordered).
TEST(NoiseReductionSoundRulesTable, DISABLED_PrintNoiseReductionSoundRules)
{
    std::printf("// Generated by NoiseReductionSoundRules_test.cpp (DISABLED_PrintNoiseReductionSoundRules):\n"
                "// the figures of the input noise reduction before its arithmetic was reordered.\n"
                "#pragma once\n\n#include \"dsp/SoundRulesFigures.h\"\n\n#include <cstddef>\n\n"
                "constexpr std::size_t c_iReductionSketchCases = %zu;\n"
                "constexpr std::size_t c_iReductionExtremeCases = %zu;\n\n"
                "inline constexpr tSketchFigures kReductionSketches[c_iReductionSketchCases] = {\n",
                std::size(kSketchCases), std::size(kExtremeCases));
    auto printList = [](const double* v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            std::printf("%s%.9g", i == 0 ? "" : (i % 6 == 0 ? ",\n       " : ", "), v[i]);
    };
    for (const tReductionCase& c : kSketchCases) {
        const std::vector<float> y = interleaved(renderReductionTake(c));
        const tSketch s = sketch(y);
        std::printf("    // %g Hz, threshold %g, release %g, hiss %g\n    {%.17g,\n     {", c.rate, c.threshold,
                    c.release, c.hiss, rms(y));
        for (size_t k = 0; k < s.size(); ++k)
            std::printf("%s%.17g", k == 0 ? "" : (k % 3 == 0 ? ",\n      " : ", "), s[k]);
        std::printf("}},\n");
    }
    std::printf("};\n\ninline constexpr tExtremeFigures kReductionExtremes[c_iReductionExtremeCases][2] = {\n");
    for (const tReductionCase& c : kExtremeCases) {
        const tStereo y = renderReductionTake(c);
        std::printf("    // %g Hz, threshold %g, release %g, hiss %g: left, right\n    {", c.rate, c.threshold,
                    c.release, c.hiss);
        for (const std::vector<float>* x : {&y.left, &y.right}) {
            const auto bands = thirdOctaveSpectrum(*x, c.rate);
            const std::vector<double> e = envelope10ms(*x, pluckFrames(c.rate), c.rate);
            std::printf("%s{%.9g,\n      {", x == &y.left ? "" : ",\n     ", dB(rms(*x)));
            printList(bands.data(), bands.size());
            std::printf("},\n      {");
            printList(e.data(), e.size());
            std::printf("}}");
        }
        std::printf("},\n");
    }
    std::printf("};\n");
}

} // namespace

} // namespace NoiseReductionSoundRules_test
