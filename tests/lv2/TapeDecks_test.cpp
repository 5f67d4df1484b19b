// The tape decks seen from outside: their host controls in the bundle, and
// a take recorded and played back on the head deck through lilv, with no
// install folder and no temporary folder preference set.
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "LV2TestKit.h"
#include "ToolStateKit.h"
#include "FutexWaitCounter.h"
#include "korvane/HeapCallCounter.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>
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

// The folder where the decks make their takes.
fs::path recordingsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path base = data != nullptr && *data ? fs::path(data) : fs::path(std::getenv("HOME")) / ".local/share";
    return base / "Quazar/Korvane/Recordings";
}

// The head deck's takes, oldest name first.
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

// The deck's file work (creating a take, re-opening a stopped one, filling
// the read-ahead) runs on background threads that a loaded machine may keep
// waiting for long: the tests wait for what those threads do, for a minute
// at most.
constexpr auto kPatience = std::chrono::seconds(60);

// Renders silent blocks until the left output sounds; false when it never
// does.
bool renderUntilSounding(RenderHost& host)
{
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
        const std::vector<float> out = render(host, std::vector<float>(512));
        if (peakOf(out, 0, out.size()) > 0.01f)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The bytes in the take a deck is writing now: the writer's temporary file
// beside the takes, which replaces the take's file when the recording ends
// (0 when none is being written).
std::uintmax_t bytesOfTheTakeBeingWritten()
{
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(recordingsFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".korvane-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            bytes = std::max(bytes, fs::file_size(entry.path(), error));
    }
    return bytes;
}

void setControl(RenderHost& host, const char* name, float value)
{
    std::string error;
    EXPECT_TRUE(host.setControl(name, value, error)) << error;
}

// Arms the head deck and presses PLAY. Host automation arms it on the audio
// thread and the background worker creates the take meanwhile; blocks
// before the take is open are not recorded. The take's own signal plays
// (from its start, round again if need be) until the writer's file holds
// recorded frames, so the take starts without silence however long the
// worker took.
void startRecordingOn(RenderHost& host, const std::vector<float>& take)
{
    constexpr std::uintmax_t kMoreThanAHeader = 4096;
    setControl(host, "TapeDeck 1 Record", 1.0f);
    render(host, std::vector<float>(512));
    setControl(host, "TapeDeck 1 Play", 1.0f);
    const auto until = std::chrono::steady_clock::now() + kPatience;
    for (size_t at = 0; bytesOfTheTakeBeingWritten() <= kMoreThanAHeader && std::chrono::steady_clock::now() < until;
         at = (at + 512) % take.size()) {
        const auto from = take.begin() + std::ptrdiff_t(at);
        render(host, std::vector<float>(from, from + std::ptrdiff_t(std::min<size_t>(512, take.size() - at))));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(bytesOfTheTakeBeingWritten(), kMoreThanAHeader) << "the take was never created";
}

// Records the take on the head deck, stops, and waits until the deck
// re-opened it: PLAY pressed meanwhile plays it once it is open. Stopped
// again when this returns. midway runs when half the take is recorded.
void recordTakeOn(RenderHost& host, const std::vector<float>& take, const std::function<void()>& midway = {})
{
    ASSERT_NO_FATAL_FAILURE(startRecordingOn(host, take));
    const auto half = take.begin() + std::ptrdiff_t(take.size() / 2);
    render(host, std::vector<float>(take.begin(), half));
    if (midway)
        midway();
    render(host, std::vector<float>(half, take.end()));
    setControl(host, "TapeDeck 1 Stop", 1.0f);
    render(host, std::vector<float>(512));
    setControl(host, "TapeDeck 1 Stop", 0.0f);
    setControl(host, "TapeDeck 1 Play", 0.0f);
    setControl(host, "TapeDeck 1 Record", 0.0f);
    render(host, std::vector<float>(512));
    setControl(host, "TapeDeck 1 Play", 1.0f);
    ASSERT_TRUE(renderUntilSounding(host)) << "the take was never re-opened";
    setControl(host, "TapeDeck 1 Play", 0.0f);
    setControl(host, "TapeDeck 1 Stop", 1.0f);
    render(host, std::vector<float>(512));
    setControl(host, "TapeDeck 1 Stop", 0.0f);
    render(host, std::vector<float>(512));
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
    void set(const char* name, float value) { setControl(host, name, value); }
    void recordTake(const std::vector<float>& take) { ASSERT_NO_FATAL_FAILURE(recordTakeOn(host, take)); }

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

TEST_F(TapeDecksLV2, ATakeRecordedFasterThanRealTimeKeepsEveryFrame)
{
    // Freewheeling, blocks of 4096 frames come back to back, faster than
    // the writer empties its pool: the audio thread waits for it instead of
    // dropping frames.
    const std::vector<float> take = sineTake(size_t(4 * kRate));
    ::testing::internal::CaptureStderr();
    recordTake(take);
    set("TapeDeck 1 Play", 1.0f);
    const std::vector<float> played = render(host, std::vector<float>(take.size()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Sorry, the recording is incomplete."), std::string::npos) << log;
    // No stretch of 512 samples inside the take is near silent.
    const size_t from = size_t(kRate / 4), to = size_t(15 * kRate / 4);
    const float loudest = peakOf(played, from, to);
    float quietest = loudest;
    for (size_t at = from; at + 512 < to; at += 512)
        quietest = std::min(quietest, peakOf(played, at, at + 512));
    EXPECT_GT(loudest, 0.01f);
    EXPECT_GT(quietest, 0.5f * loudest);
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
        if (fileThere) {
            ASSERT_TRUE(renderUntilSounding(fresh));
        }
        const std::vector<float> played = render(fresh, std::vector<float>(size_t(kRate / 4)));
        peak = peakOf(played, 0, played.size());
    };
    float peak = 0.0f;
    restoreAndPlay(true, peak);
    EXPECT_GT(peak, 0.05f);

    // The state names the take in the lasting folder; remove every take.
    const std::vector<fs::path> takes = headRecordings();
    ASSERT_FALSE(takes.empty()) << recordingsFolder();
    for (const fs::path& file : takes)
        fs::remove(file);
    ::testing::internal::CaptureStderr();
    restoreAndPlay(false, peak);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(peak, 1e-6f);
    const size_t first = log.find("Sorry, the tape deck's file couldn't be found");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Sorry, the tape deck's file couldn't be found", first + 1), std::string::npos) << log;
}

// korvane-render run as a process of its own: it loads and frees the
// plug-in. Its standard error.
std::string renderElsewhere(const fs::path& folder, const std::string& options)
{
    EXPECT_TRUE(lv2_test::writeWav(folder / "in.wav", std::vector<float>(2 * 4800, 0.0f), 2, int(kRate)));
    const fs::path log = folder / "render.log";
    const std::string command = std::string("LV2_PATH='") + KORVANE_LV2_PATH + "' '" + KORVANE_RENDER + "' " +
                                options + " '" + (folder / "in.wav").string() + "' '" +
                                (folder / "out.wav").string() + "' 2>'" + log.string() + "' >/dev/null";
    EXPECT_EQ(lv2_test::exitStatusOf(command), 0) << lv2_test::textOf(log);
    return lv2_test::textOf(log);
}

// The host closes the session (every instance freed, the library shut
// down) and reopens it: the take the saved state names plays from the first
// block after PLAY; while it recorded, another process loaded and freed the
// plug-in.
TEST(TapeDecksLV2Session, ATakeSavedWithTheStateOutlivesTheSessionAndAnotherProcess)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path folder = korvane_test::freshFolder("tapedeck-session");
    std::string state, error;
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        recordTakeOn(host, sineTake(size_t(kRate)), [&] { renderElsewhere(folder, ""); });
        ASSERT_TRUE(host.saveState(state, error)) << error;
    } // the session closes: the library shuts down

    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(state, error)) << error;
    render(reopened, std::vector<float>(512));
    ASSERT_TRUE(reopened.setControl("TapeDeck 1 Play", 1.0f, error)) << error;
    const std::vector<float> played = render(reopened, std::vector<float>(size_t(kRate)));
    EXPECT_GT(peakOf(played, 0, 512), 0.05f) << "the first block after PLAY sounds";
    EXPECT_GT(peakOf(played, 0, size_t(kRate / 4)), 0.05f) << "the take plays";
    EXPECT_GT(peakOf(played, size_t(kRate * 0.6), size_t(kRate * 0.9)), 0.05f) << "recorded past the other process";
}

// A state whose take is gone: korvane-render says so.
TEST_F(TapeDecksLV2, KorvaneRenderReportsAStatesMissingTake)
{
    const fs::path folder = korvane_test::freshFolder("tapedeck-missing");
    recordTake(sineTake(size_t(kRate / 4)));
    std::string state, error;
    ASSERT_TRUE(host.saveState(state, error)) << error;
    for (const auto& entry : fs::directory_iterator(recordingsFolder()))
        fs::remove(entry.path());
    std::ofstream(folder / "state.ttl") << state;
    const std::string log = renderElsewhere(folder, "--state '" + (folder / "state.ttl").string() + "'");
    EXPECT_NE(log.find("Sorry, the tape deck's file couldn't be found"), std::string::npos) << log;
}

// ---- the audio thread

namespace {

// What the plug-in's run() did on the calling thread.
struct RunCosts {
    long heapCalls = 0;
    long futexWaits = 0;
    size_t blocks = 0;
};

// Runs the signal through the host in blocks of 512 and counts, inside
// run() only, the heap calls (the test program's operators count the
// plug-in's) and the futex waits (its syscall() counts the plug-in's lock
// and semaphore waits). At real-time pace each block waits out its own
// time outside run(); otherwise the blocks come back to back. The left
// output.
std::vector<float> renderCounting(RenderHost& host, const std::vector<float>& signal, bool realTimePace, RunCosts& costs)
{
    const auto frames = uint32_t(signal.size());
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    std::vector<const float*> inputs(host.getNumInputs());
    std::vector<float*> outputs(out.size());
    auto due = std::chrono::steady_clock::now();
    for (uint32_t done = 0; done < frames; done += 512) {
        const uint32_t n = std::min<uint32_t>(512, frames - done);
        std::fill(inputs.begin(), inputs.end(), signal.data() + done);
        for (size_t c = 0; c < out.size(); ++c)
            outputs[c] = out[c].data() + done;
        if (realTimePace) {
            due += std::chrono::microseconds(int64_t(1e6 * n / kRate));
            std::this_thread::sleep_until(due);
        }
        {
            korvane_test::HeapCallCounter heap;
            lv2_test::FutexWaitCounter futexWaits;
            host.run(inputs.data(), outputs.data(), n);
            costs.heapCalls += heap.calls();
            costs.futexWaits += futexWaits.waits();
        }
        ++costs.blocks;
    }
    return out[0];
}

} // namespace

// Recording a take on the head deck, playing it back, stopping (a seek),
// changing its tempo and playing again, with the deck's workers reading and
// writing beside the audio thread: run() never touches the heap and never
// waits for a lock, at real-time pace and with the blocks back to back
// (freewheeling, where the deck's documented waits only yield).
TEST(TapeDecksLV2RealTime, TheDecksNeverAllocateOrWaitInRun)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    for (const bool realTimePace : {true, false}) {
        SCOPED_TRACE(realTimePace ? "real-time pace" : "back to back");
        RenderHost host;
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(!realTimePace);
        RunCosts costs;
        const std::vector<float> silence(size_t(kRate / 4));
        const std::vector<float> take = sineTake(size_t(kRate / 2));
        render(host, silence); // first calls of every component
        const std::vector<std::pair<const char*, float>> steps = {
            {"TapeDeck 1 Record", 1.0f}, {"TapeDeck 1 Play", 1.0f}, {"TapeDeck 1 Stop", 1.0f},
            {"TapeDeck 1 Stop", 0.0f},   {"TapeDeck 1 Play", 0.0f}, {"TapeDeck 1 Record", 0.0f},
            {"TapeDeck 1 Play", 1.0f},   {"TapeDeck 1 Tempo", 0.8f}, {"TapeDeck 1 Stop", 1.0f},
            {"TapeDeck 1 Stop", 0.0f},   {"TapeDeck 1 Play", 1.0f}};
        for (const auto& [control, value] : steps) {
            setControl(host, control, value);
            renderCounting(host, take, realTimePace, costs);
            renderCounting(host, silence, realTimePace, costs);
        }
        EXPECT_GT(costs.blocks, 100u);
        EXPECT_EQ(costs.heapCalls, 0);
        EXPECT_EQ(costs.futexWaits, 0);
    }
}

}  // namespace TapeDecks_test
