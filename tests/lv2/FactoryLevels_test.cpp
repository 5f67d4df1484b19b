// The factory presets at one loudness, with headroom: rendered through the
// bundle as korvane-render --program N renders them, on the demo take and on
// the louder chord take (one generator, tools/common/GuitarTake.h), every
// preset's RMS (whole render, both channels) lies within 1.5 dB of every
// other's, around -18 dBFS, and no sample comes within 3 dB of full scale. The output
// limiter acts only at full scale, so it never touches these renders.
#include "support/TestSupport.h"
#include "LV2TestKit.h"
#include "ParallelRenders.h"
#include "tools/common/GuitarTake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace FactoryLevels_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

struct Level {
    double rmsDb = 0.0;
    double peakDb = 0.0;
};

double decibels(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

Level levelOf(const std::vector<float>& samples)
{
    double sum = 0.0, peak = 0.0;
    for (const float x : samples) {
        sum += double(x) * double(x);
        peak = std::max(peak, double(std::fabs(x)));
    }
    return {decibels(std::sqrt(sum / double(std::max<size_t>(samples.size(), 1)))), decibels(peak)};
}

// The factory bank's presets, in program order.
const char* const kPresets[] = {"Clean", "Crunch", "Lead", "Ambient"};
constexpr int kNumPresets = 4;

// Renders take.wav in folder through every factory preset at once (one
// korvane-render per program) and measures each output; false with a
// message when a render fails.
bool renderPresets(const fs::path& folder, Level (&levels)[kNumPresets], std::string& error)
{
    std::vector<std::string> lines;
    for (int program = 0; program < kNumPresets; ++program)
        lines.push_back("--program " + std::to_string(program) + " '" + (folder / "take.wav").string() + "' '" +
                        (folder / (std::to_string(program) + ".wav")).string() + "'");
    const std::vector<bool> rendered = lv2_test::renderSideBySide(lines, folder / "data");
    for (int program = 0; program < kNumPresets; ++program) {
        int channels = 0;
        const std::vector<float> out = lv2_test::readWav(folder / (std::to_string(program) + ".wav"), channels);
        if (!rendered[size_t(program)] || out.empty() || channels != 2)
            return error = std::string("the render through ") + kPresets[program] + " failed", false;
        levels[program] = levelOf(out);
    }
    return true;
}

// Where every preset's RMS must lie on both takes, dBFS.
constexpr double kLowestRmsDb = -20.0;
constexpr double kHighestRmsDb = -16.5;

struct Take {
    const char* name;
    std::vector<float> (*make)(double rate);
};

} // namespace

TEST(FactoryLevels, EveryFactoryPresetPlaysBothTakesAtOneLoudnessWithHeadroom)
{
    const Take takes[] = {{"the demo take", korvane_tools::demoTake}, {"the chord take", korvane_tools::chordTake}};
    for (const Take& take : takes) {
        const fs::path folder = korvane_test::freshFolder("factory-levels");
        ASSERT_TRUE(lv2_test::writeWav(folder / "take.wav", take.make(kRate), 1, kRate));
        Level levels[kNumPresets];
        std::string error;
        ASSERT_TRUE(renderPresets(folder, levels, error)) << take.name << ": " << error;
        std::string figures;
        for (int p = 0; p < kNumPresets; ++p) {
            char line[96];
            std::snprintf(line, sizeof line, "  %-8s RMS %6.1f dBFS  peak %6.1f dBFS\n", kPresets[p], levels[p].rmsDb,
                          levels[p].peakDb);
            figures += line;
        }
        // The figures to level a preset by, printed on every run.
        std::printf("%s, levels:\n%s", take.name, figures.c_str());
        const auto [quietest, loudest] = std::minmax_element(
            std::begin(levels), std::end(levels), [](const Level& a, const Level& b) { return a.rmsDb < b.rmsDb; });
        EXPECT_LE(loudest->rmsDb - quietest->rmsDb, 1.5) << take.name << ":\n" << figures;
        for (int p = 0; p < kNumPresets; ++p) {
            EXPECT_GE(levels[p].rmsDb, kLowestRmsDb) << take.name << ", " << kPresets[p] << ":\n" << figures;
            EXPECT_LE(levels[p].rmsDb, kHighestRmsDb) << take.name << ", " << kPresets[p] << ":\n" << figures;
            EXPECT_LE(levels[p].peakDb, -3.0) << take.name << ", " << kPresets[p] << ":\n" << figures;
        }
    }
}

} // namespace FactoryLevels_test
