// The tape decks seen from outside: their host controls in the bundle, and
// a take recorded and played back on the head deck through lilv, with no
// install folder and no temporary folder preference set.
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace TapeDecks_test {

using korvane_render::RenderHost;
namespace fs = std::filesystem;

namespace {

constexpr double kRate = 48000.0;

// Runs the signal (the same on both inputs) through the host in blocks of
// 512 and returns the left output.
std::vector<float> render(RenderHost& host, const std::vector<float>& signal)
{
    const auto frames = uint32_t(signal.size());
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (uint32_t done = 0; done < frames; done += 512) {
        std::vector<const float*> inputs(host.getNumInputs(), signal.data() + done);
        std::vector<float*> outputs;
        for (auto& c : out)
            outputs.push_back(c.data() + done);
        host.run(inputs.data(), outputs.data(), std::min<uint32_t>(512, frames - done));
    }
    return out[0];
}

float peakOf(const std::vector<float>& v, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

// What the deck's background worker is given to create or re-open the
// recording: generous, since a loaded two-core machine runs the tests.
constexpr auto kWorkerTime = std::chrono::milliseconds(1500);

class TapeDecksLV2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true); // faster than real time: no overload guard
    }
    void set(const char* name, float value)
    {
        std::string error;
        ASSERT_TRUE(host.setControl(name, value, error)) << error;
    }
    // Records the take on the head deck and stops; the deck re-opens the
    // recording on its background worker meanwhile.
    void recordTake(const std::vector<float>& take)
    {
        // Host automation arms the deck on the audio thread; the background
        // worker creates the recording file meanwhile.
        set("TapeDeck 1 Record", 1.0f);
        render(host, std::vector<float>(512));
        std::this_thread::sleep_for(kWorkerTime);
        set("TapeDeck 1 Play", 1.0f);
        render(host, take);
        set("TapeDeck 1 Stop", 1.0f);
        render(host, std::vector<float>(512));
        set("TapeDeck 1 Stop", 0.0f);
        set("TapeDeck 1 Play", 0.0f);
        set("TapeDeck 1 Record", 0.0f);
        render(host, std::vector<float>(512));
        std::this_thread::sleep_for(kWorkerTime);
    }

    RenderHost host;
};

std::vector<float> sineTake(size_t frames)
{
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = 0.4f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
    return v;
}

} // namespace

TEST(TapeDecksLV2Bundle, TheDecksHostControlsAreListed)
{
    const std::string info = lv2_test::lv2infoOfTheBundle();
    ASSERT_FALSE(info.empty());
    for (const char* name : {"TapeDeck 1 Record", "TapeDeck 1 Play", "TapeDeck 1 Stop", "TapeDeck 1 Volume",
                             "TapeDeck 2 Record", "TapeDeck 2 Play", "TapeDeck 2 Record Volume"})
        EXPECT_NE(info.find(name), std::string::npos) << name;
    EXPECT_EQ(info.find("TapeDeck 1 Limiting"), std::string::npos); // a lamp, not automated
}

TEST_F(TapeDecksLV2, ATakeRecordedOnTheHeadDeckPlaysBackAtTheDecksVolume)
{
    const std::vector<float> take = sineTake(size_t(2 * kRate));
    // The fixed chain's own gains: the take straight through.
    render(host, std::vector<float>(size_t(kRate / 2)));
    const std::vector<float> through = render(host, take);
    recordTake(take);

    set("TapeDeck 1 Play", 1.0f);
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const size_t from = size_t(kRate / 2), to = size_t(3 * kRate / 2);
    const float expected = peakOf(through, from, to) * 0.5035f; // default "Volume" -6 dB
    EXPECT_NEAR(peakOf(played, from, to), expected, expected * 0.02f);
}

TEST_F(TapeDecksLV2, AStateNamingAMissingFileLoadsWithTheDeckEmpty)
{
    recordTake(sineTake(size_t(kRate / 2)));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;

    // Restored elsewhere, the state plays the take back.
    auto restoreAndPlay = [&](float& peak) {
        RenderHost fresh;
        std::string message;
        ASSERT_TRUE(fresh.load(RenderHost::kStereoURI, kRate, 4096, message)) << message;
        fresh.setFreeWheeling(true);
        ASSERT_TRUE(fresh.restoreState(state, message)) << message;
        render(fresh, std::vector<float>(512)); // the restored control values arrive
        ASSERT_TRUE(fresh.setControl("TapeDeck 1 Play", 1.0f, message)) << message;
        const std::vector<float> played = render(fresh, std::vector<float>(size_t(kRate / 4)));
        peak = peakOf(played, size_t(kRate / 8), played.size());
    };
    float peak = 0.0f;
    restoreAndPlay(peak);
    EXPECT_GT(peak, 0.05f);

    // The state names the temporary recording; remove every recording.
    const fs::path folder = fs::temp_directory_path() / ("korvane-" + std::to_string(::getuid()));
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("TapeDeck 1 ", 0) == 0)
            fs::remove(entry.path());
    restoreAndPlay(peak);
    EXPECT_LT(peak, 1e-6f);
}

}  // namespace TapeDecks_test
