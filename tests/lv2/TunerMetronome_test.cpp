// The tuner and the metronome seen from outside: their host controls in the
// bundle, the clicks the bundle ships, and "Tuner Silent Mode" through lilv.
#include "support/TestSupport.h"
#include "LV2TestKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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

// Peak of the left output over the last half of a run of a 330 Hz sine.
float peakThrough(RenderHost& host, uint32_t frames)
{
    std::vector<std::vector<float>> in(host.getNumInputs(), std::vector<float>(frames));
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (auto& c : in)
        for (uint32_t i = 0; i < frames; ++i)
            c[i] = 0.3f * float(std::sin(2.0 * M_PI * 330.0 * i / 48000.0));
    for (uint32_t done = 0; done < frames; done += 512) {
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
        for (auto& c : in)
            inputs.push_back(c.data() + done);
        for (auto& c : out)
            outputs.push_back(c.data() + done);
        host.run(inputs.data(), outputs.data(), std::min<uint32_t>(512, frames - done));
    }
    float peak = 0.0f;
    for (uint32_t i = frames / 2; i < frames; ++i)
        peak = std::max(peak, std::fabs(out[0][i]));
    return peak;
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
