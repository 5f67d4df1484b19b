// The tape decks seen from outside: their host controls in the bundle, and
// a take recorded and played back on the head deck through lilv, with no
// install folder and no temporary folder preference set.
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The folder of the plug-in's temporary recordings.
fs::path recordingsFolder()
{
    return fs::temp_directory_path() / ("korvane-" + std::to_string(::getuid()));
}

// The head deck's recordings there now.
std::vector<fs::path> headRecordings()
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(recordingsFolder(), error))
        if (entry.path().filename().string().rfind("TapeDeck 1 ", 0) == 0)
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The decks' file work runs on their background worker, which a loaded
// machine may keep waiting for any time: the tests wait for what it does,
// never for a time. Renders silent blocks until the left output sounds
// (the deck plays) and answers that block's peak.
float renderUntilSounding(RenderHost& host)
{
    for (;;) {
        const std::vector<float> block = render(host, std::vector<float>(512));
        const float peak = peakOf(block, 0, block.size());
        if (peak > 0.01f)
            return peak;
        std::this_thread::yield();
    }
}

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
    // Records the take on the head deck, stops, and plays it once to know
    // that the deck finished the recording and opened it; stopped again
    // when this returns.
    void recordTake(const std::vector<float>& take)
    {
        // Host automation arms the deck on the audio thread; the background
        // worker creates the recording file meanwhile.
        const std::vector<fs::path> before = headRecordings();
        set("TapeDeck 1 Record", 1.0f);
        render(host, std::vector<float>(512));
        while (headRecordings() == before)
            std::this_thread::yield();
        set("TapeDeck 1 Play", 1.0f);
        render(host, take);
        set("TapeDeck 1 Stop", 1.0f);
        render(host, std::vector<float>(512));
        set("TapeDeck 1 Stop", 0.0f);
        set("TapeDeck 1 Play", 0.0f);
        set("TapeDeck 1 Record", 0.0f);
        render(host, std::vector<float>(512));
        // PLAY pressed while the worker re-opens the take plays it once open.
        set("TapeDeck 1 Play", 1.0f);
        renderUntilSounding(host);
        set("TapeDeck 1 Play", 0.0f);
        set("TapeDeck 1 Stop", 1.0f);
        render(host, std::vector<float>(512));
        set("TapeDeck 1 Stop", 0.0f);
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

    // Played from the moment it sounds (its read-ahead filled): the looped
    // take's peak.
    set("TapeDeck 1 Play", 1.0f);
    renderUntilSounding(host);
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const size_t from = size_t(kRate / 2), to = size_t(3 * kRate / 2);
    const float expected = peakOf(through, from, to) * 0.5035f; // default "Volume" -6 dB
    EXPECT_NEAR(peakOf(played, 0, played.size()), expected, expected * 0.02f);
}

TEST_F(TapeDecksLV2, AStateNamingAMissingFileLoadsWithTheDeckEmpty)
{
    recordTake(sineTake(size_t(kRate / 2)));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;

    // Restored elsewhere, the state plays the take back.
    // With the file there it sounds once its read-ahead filled; without it
    // the deck stays empty.
    auto restoreAndPlay = [&](bool fileThere, float& peak) {
        RenderHost fresh;
        std::string message;
        ASSERT_TRUE(fresh.load(RenderHost::kStereoURI, kRate, 4096, message)) << message;
        fresh.setFreeWheeling(true);
        ASSERT_TRUE(fresh.restoreState(state, message)) << message;
        render(fresh, std::vector<float>(512)); // the restored control values arrive
        ASSERT_TRUE(fresh.setControl("TapeDeck 1 Play", 1.0f, message)) << message;
        if (fileThere)
            renderUntilSounding(fresh);
        const std::vector<float> played = render(fresh, std::vector<float>(size_t(kRate / 4)));
        peak = peakOf(played, size_t(kRate / 8), played.size());
    };
    float peak = 0.0f;
    restoreAndPlay(true, peak);
    EXPECT_GT(peak, 0.05f);

    // The state names the temporary recording; remove every recording.
    ASSERT_TRUE(fs::is_directory(recordingsFolder())) << recordingsFolder();
    for (const fs::path& recording : headRecordings())
        fs::remove(recording);
    restoreAndPlay(false, peak);
    EXPECT_LT(peak, 1e-6f);
}

}  // namespace TapeDecks_test
