// The tuner and the metronome seen from outside: their host controls in the
// bundle, the clicks the bundle ships, "Tuner Silent Mode" through lilv, and
// states made in process by korvane-tool-state: the metronome's clicks and
// its mute, the tuner's fork under Silent Mode, and the free-running
// metronome as the tempo of a synced tremolo in korvane-render.
#include "support/TestSupport.h"
#include "ToolStateKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace TunerMetronome_test {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

const fs::path kBundle = fs::path(KORVANE_LV2_PATH) / "korvane.lv2";

std::string lv2infoOfTheBundle()
{
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' lv2info " +
                                RenderHost::kStereoURI + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    if (!pipe)
        return text;
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        text.append(buffer.data(), got);
    return text;
}

constexpr double kRate = 48000.0;

// The left output of frames of a sine (0 Hz: silence) on every input.
std::vector<float> leftThrough(RenderHost& host, uint32_t frames, double hz = 330.0)
{
    std::vector<std::vector<float>> in(host.getNumInputs(), std::vector<float>(frames));
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (auto& c : in)
        for (uint32_t i = 0; i < frames; ++i)
            c[i] = 0.3f * float(std::sin(2.0 * M_PI * hz * i / kRate));
    for (uint32_t done = 0; done < frames; done += 512) {
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        for (auto& c : in)
            inputs.push_back(c.data() + done);
        for (auto& c : out)
            outputs.push_back(c.data() + done);
        host.run(inputs.data(), outputs.data(), std::min<uint32_t>(512, frames - done));
    }
    return out[0];
}

float peakOf(const std::vector<float>& s, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < s.size(); ++i)
        peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// Peak of the left output over the last half of a run of a 330 Hz sine.
float peakThrough(RenderHost& host, uint32_t frames)
{
    return peakOf(leftThrough(host, frames), frames / 2);
}

// The power of one frequency in the stretch from..end (Goertzel).
double powerAt(const std::vector<float>& s, size_t from, double hz)
{
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < s.size(); ++i) {
        const double s0 = s[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(s.size() - from);
}

// An instance of the stereo plug-in with the record of kind restored.
void loadWithState(RenderHost& host, const std::string& kind)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    std::string error;
    ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    const std::vector<uint8_t> record = lv2_test::toolRecord(korvane_test::freshFolder("tool-" + kind), kind);
    ASSERT_FALSE(record.empty());
    ASSERT_EQ(lv2_test::restoreRecord(host, record), LV2_STATE_SUCCESS);
}

// Frames at which a click starts: the level rises past threshold after at
// least 10 ms below it.
std::vector<size_t> clickStarts(const std::vector<float>& s, float threshold)
{
    std::vector<size_t> starts;
    size_t quiet = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) < threshold) {
            ++quiet;
            continue;
        }
        if (quiet >= size_t(kRate / 100))
            starts.push_back(i);
        quiet = 0;
    }
    return starts;
}

} // namespace

TEST(TunerMetronomeLV2, TheirHostControlsAreListed)
{
    const std::string info = lv2infoOfTheBundle();
    ASSERT_FALSE(info.empty());
    for (const char* name :
         {"Metronome On/Off", "Metronome Sync", "Metronome Mute", "Metronome Volume", "Tuner Silent Mode"})
        EXPECT_NE(info.find(name), std::string::npos) << name;
    EXPECT_EQ(info.find("Tuner Freq"), std::string::npos); // the tuner's others are not automated
}

TEST(TunerMetronomeLV2, TheBundleHoldsTheTwoClicks)
{
    for (const char* file : {"hiclave.wav", "lowclave.wav"}) {
        int channels = 0;
        const std::vector<float> samples = lv2_test::readWav(kBundle / "Metronome Content" / file, channels);
        ASSERT_FALSE(samples.empty()) << file;
        EXPECT_EQ(channels, 1);
        EXPECT_LT(samples.size(), 4410u); // short: under 0.1 s
        float peak = 0.0f;
        for (float s : samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.5f) << file;
        EXPECT_LE(peak, 1.0f) << file;
        EXPECT_LT(std::fabs(samples.back()), 0.01f) << file; // it has died away
    }
}

TEST(TunerMetronomeLV2, SilentModeMutesTheRack)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    RenderHost host;
    std::string error;
    ASSERT_TRUE(host.load(RenderHost::kStereoURI, 48000.0, 4096, error)) << error;
    EXPECT_GT(peakThrough(host, 24000), 0.1f);
    ASSERT_TRUE(host.setControl("Tuner Silent Mode", 1.0f, error)) << error;
    EXPECT_LT(peakThrough(host, 24000), 1e-6f);
    ASSERT_TRUE(host.setControl("Tuner Silent Mode", 0.0f, error)) << error;
    EXPECT_GT(peakThrough(host, 24000), 0.1f);
}

TEST(TunerMetronomeLV2, AShownFreeRunningMetronomeClicksAtTheBeatSpacingUntilMuted)
{
    RenderHost host;
    ASSERT_NO_FATAL_FAILURE(loadWithState(host, "metronome"));
    std::string error;
    ASSERT_TRUE(host.setControl("Metronome Sync", 0.0f, error)) << error;
    // 120 beats per minute: a click every 24000 frames, on silence.
    const std::vector<float> out = leftThrough(host, 3 * 24000, 0.0);
    const std::vector<size_t> starts = clickStarts(out, 0.01f);
    ASSERT_GE(starts.size(), 2u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 24000u) << i;
    EXPECT_GT(peakOf(out, 0), 0.1f);

    ASSERT_TRUE(host.setControl("Metronome Mute", 1.0f, error)) << error;
    EXPECT_EQ(peakOf(leftThrough(host, 2 * 24000, 0.0), 0), 0.0f);
    ASSERT_TRUE(host.setControl("Metronome Mute", 0.0f, error)) << error;
    EXPECT_GT(peakOf(leftThrough(host, 2 * 24000, 0.0), 0), 0.1f);
}

TEST(TunerMetronomeLV2, SilentModeLeavesOnlyTheForkTone)
{
    RenderHost host;
    ASSERT_NO_FATAL_FAILURE(loadWithState(host, "tuner-fork"));
    // 400 ms from 100 ms on: whole cycles of both 330 and 440 Hz.
    const std::vector<float> both = leftThrough(host, 24000);
    const size_t settled = 4800;
    EXPECT_GT(powerAt(both, settled, 330.0), 1e-3);
    EXPECT_GT(powerAt(both, settled, 440.0), 1e-4);
    std::string error;
    ASSERT_TRUE(host.setControl("Tuner Silent Mode", 1.0f, error)) << error;
    const std::vector<float> silent = leftThrough(host, 24000);
    EXPECT_LT(powerAt(silent, settled, 330.0), powerAt(both, settled, 330.0) * 1e-9);
    EXPECT_NEAR(powerAt(silent, settled, 440.0), powerAt(both, settled, 440.0),
                0.1 * powerAt(both, settled, 440.0));
}

namespace {

// Cycles of the level (RMS over 10 ms) of a mono take: rises from its low
// third into its high third.
int levelCycles(const std::vector<float>& s, int rate)
{
    const size_t window = size_t(rate / 100);
    std::vector<float> levels;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0.0;
        for (size_t i = at; i < at + window; ++i)
            sum += double(s[i]) * s[i];
        levels.push_back(float(std::sqrt(sum / double(window))));
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    const float lowThird = *low + (*high - *low) / 3.0f, highThird = *high - (*high - *low) / 3.0f;
    int cycles = 0;
    bool wasLow = false;
    for (float level : levels) {
        if (level <= lowThird)
            wasLow = true;
        else if (level >= highThird && wasLow) {
            ++cycles;
            wasLow = false;
        }
    }
    return cycles;
}

} // namespace

// A tremolo synced to the tempo, one cycle per beat, rendered with the host
// at 60 beats per minute: it follows the host, or, in a state whose
// metronome runs free at 180 with "Metronome Sync" off, the metronome.
TEST(TunerMetronomeLV2, WithSyncOffTheMetronomeIsTheTempoOfSyncedEffects)
{
    const fs::path folder = korvane_test::freshFolder("metronome-tempo");
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    constexpr int kTakeRate = 16000;
    std::vector<float> take(2 * 2 * size_t(kTakeRate));
    for (size_t i = 0; i < take.size(); ++i)
        take[i] = 0.25f * float(std::sin(2.0 * M_PI * 500.0 * double(i / 2) / kTakeRate));
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", take, 2, kTakeRate));
    auto cyclesOf = [&](const std::string& kind, const std::string& options) {
        const std::string state = lv2_test::toolStateText(folder, kind, kRate);
        EXPECT_FALSE(state.empty());
        std::ofstream(folder / "state.ttl") << state;
        fs::remove(folder / "out.wav");
        const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER +
                                    "' --state '" + (folder / "state.ttl").string() + "' --tempo 60 " + options +
                                    " '" + (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() +
                                    "' 2>/dev/null";
        EXPECT_EQ(lv2_test::exitStatusOf(command), 0) << options;
        int channels = 0;
        const std::vector<float> out = lv2_test::readWav(folder / "out.wav", channels);
        std::vector<float> left;
        for (size_t i = 0; i < out.size(); i += size_t(std::max(channels, 1)))
            left.push_back(out[i]);
        return left.empty() ? -1 : levelCycles(left, kTakeRate);
    };
    // Two seconds: two cycles at 60 beats per minute, six at 180.
    const int host = cyclesOf("tremolo", "");
    EXPECT_GE(host, 1);
    EXPECT_LE(host, 3);
    const int metronome = cyclesOf("tremolo-metronome-180", "--set 'Metronome Sync=0'");
    EXPECT_GE(metronome, 5);
    EXPECT_LE(metronome, 7);
}

}  // namespace TunerMetronome_test
