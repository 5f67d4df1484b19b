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

// The head deck's recordings in the plug-in's temporary folder, oldest
// name first.
std::vector<fs::path> headRecordings()
{
    const fs::path folder = fs::temp_directory_path() / ("korvane-" + std::to_string(::getuid()));
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("TapeDeck 1 ", 0) == 0)
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// What the deck's background worker is given to create a recording.
constexpr auto kRecordingCreationTime = std::chrono::milliseconds(1500);

// The rest of the deck's file work (re-opening a stopped take, filling the
// read-ahead) runs on background threads that a loaded machine may keep
// waiting for any time: the tests wait for what those threads do. A take
// that never sounds fails after this much audio.
constexpr size_t kGiveUpBlocks = size_t(600 * kRate / 512);

// Renders silent blocks until the left output sounds; false when it never
// does.
bool renderUntilSounding(RenderHost& host)
{
    for (size_t block = 0; block < kGiveUpBlocks; ++block) {
        const std::vector<float> out = render(host, std::vector<float>(512));
        if (peakOf(out, 0, out.size()) > 0.01f)
            return true;
    }
    return false;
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
    void renderSilence() { render(host, std::vector<float>(512)); }
    // Arms the head deck. Host automation arms it on the audio thread; the
    // background worker creates the recording meanwhile, and nothing the
    // plug-in shows a host tells when the recording is open (the file is
    // there, empty, before). A PLAY pressed earlier would not start it, so
    // this one step gives the worker a generous time.
    void startRecording()
    {
        set("TapeDeck 1 Record", 1.0f);
        renderSilence();
        std::this_thread::sleep_for(kRecordingCreationTime);
    }
    // Records the take on the head deck, stops, and waits until the deck
    // re-opened it: PLAY pressed meanwhile plays it once it is open.
    // Stopped again when this returns.
    void recordTake(const std::vector<float>& take)
    {
        ASSERT_NO_FATAL_FAILURE(startRecording());
        set("TapeDeck 1 Play", 1.0f);
        render(host, take);
        set("TapeDeck 1 Stop", 1.0f);
        renderSilence();
        set("TapeDeck 1 Stop", 0.0f);
        set("TapeDeck 1 Play", 0.0f);
        set("TapeDeck 1 Record", 0.0f);
        renderSilence();
        set("TapeDeck 1 Play", 1.0f);
        ASSERT_TRUE(renderUntilSounding(host)) << "the take was never re-opened";
        set("TapeDeck 1 Play", 0.0f);
        set("TapeDeck 1 Stop", 1.0f);
        renderSilence();
        set("TapeDeck 1 Stop", 0.0f);
        renderSilence();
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
    ASSERT_NO_FATAL_FAILURE(recordTake(take));

    // Played from the moment it sounds (its read-ahead filled).
    set("TapeDeck 1 Play", 1.0f);
    ASSERT_TRUE(renderUntilSounding(host));
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const size_t from = size_t(kRate / 2), to = size_t(3 * kRate / 2);
    const float expected = peakOf(through, from, to) * 0.5035f; // default "Volume" -6 dB
    EXPECT_NEAR(peakOf(played, 0, to), expected, expected * 0.02f);
}

TEST_F(TapeDecksLV2, AStateNamingAMissingFileLoadsWithTheDeckEmpty)
{
    ASSERT_NO_FATAL_FAILURE(recordTake(sineTake(size_t(kRate / 2))));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;

    // Restored elsewhere, the state plays the take back once its read-ahead
    // filled; without the file the deck stays empty.
    auto restoreAndPlay = [&](bool fileThere, float& peak) {
        RenderHost fresh;
        std::string message;
        ASSERT_TRUE(fresh.load(RenderHost::kStereoURI, kRate, 4096, message)) << message;
        fresh.setFreeWheeling(true);
        ASSERT_TRUE(fresh.restoreState(state, message)) << message;
        render(fresh, std::vector<float>(512)); // the restored control values arrive
        ASSERT_TRUE(fresh.setControl("TapeDeck 1 Play", 1.0f, message)) << message;
        if (fileThere)
            ASSERT_TRUE(renderUntilSounding(fresh));
        const std::vector<float> played = render(fresh, std::vector<float>(size_t(kRate / 4)));
        peak = peakOf(played, 0, played.size());
    };
    float peak = 0.0f;
    restoreAndPlay(true, peak);
    EXPECT_GT(peak, 0.05f);

    // The state names the temporary recording; remove every recording.
    for (const fs::path& file : headRecordings())
        fs::remove(file);
    ASSERT_TRUE(headRecordings().empty());
    restoreAndPlay(false, peak);
    EXPECT_LT(peak, 1e-6f);
}

}  // namespace TapeDecks_test
