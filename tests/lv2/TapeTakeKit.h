// Recording and playing takes on the head deck through a host: the host
// drives the deck's controls as a user's automation would, the take's file
// is watched where the deck makes it. Any host with run(inputs, outputs,
// frames), getNumInputs(), getNumOutputs() and setControl(name, value,
// error) serves (korvane_render::RenderHost, a test's own lilv host).
#pragma once

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace lv2_test {

// Runs the signal (the same on both inputs) through the host in blocks of
// 512 and returns the left output.
template <class Host>
std::vector<float> renderBlocks(Host& host, const std::vector<float>& signal)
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

inline float peakBetween(const std::vector<float>& v, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < to && i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

inline std::vector<float> sineOf(size_t frames, double rate, double frequency = 220.0, float level = 0.4f)
{
    std::vector<float> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = level * float(std::sin(2.0 * M_PI * frequency * double(i) / rate));
    return v;
}

// The folder where the decks make their takes when the host offers no
// session folder.
inline std::filesystem::path lastingRecordingsFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::filesystem::path base =
        data != nullptr && *data ? std::filesystem::path(data) : std::filesystem::path(std::getenv("HOME")) / ".local/share";
    return base / "Quazar/Korvane/Recordings";
}

// The head deck's takes in a folder.
inline std::set<std::filesystem::path> headTakesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("TapeDeck 1 ", 0) == 0)
            found.insert(entry.path());
    return found;
}

// The deck's file work (creating a take, re-opening a stopped one, filling
// the read-ahead) runs on background threads that a loaded machine may keep
// waiting for long: the helpers wait for what those threads do, for a
// minute at most.
inline constexpr auto kTakePatience = std::chrono::seconds(60);

template <class Host>
void setDeckControl(Host& host, const char* name, float value)
{
    std::string error;
    EXPECT_TRUE(host.setControl(name, value, error)) << error;
}

// Renders silent blocks until the left output sounds; false when it never
// does.
template <class Host>
bool renderUntilSounding(Host& host)
{
    return test_support::waitUntil(
        kTakePatience,
        [&] {
            const std::vector<float> out = renderBlocks(host, std::vector<float>(512));
            return peakBetween(out, 0, out.size()) > 0.01f;
        },
        test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
}

// Arms the head deck and presses PLAY. Host automation arms it on the audio
// thread and the background worker creates the take meanwhile, in folder;
// blocks before the take is open are not recorded. The take's own signal
// plays (from its start, round again if need be) until the new take's file
// holds recorded frames, so the take starts without silence however long
// the worker took. The new take's file.
template <class Host>
std::filesystem::path startRecordingOn(Host& host, const std::vector<float>& take, const std::filesystem::path& folder,
                                       const std::string& deck = "TapeDeck 1")
{
    constexpr std::uintmax_t kMoreThanAHeader = 4096;
    const std::set<std::filesystem::path> before = headTakesIn(folder);
    // The bytes of the new take, or of a hidden file beside it that a writer
    // would put in its place at the end.
    const auto newTakeBytes = [&](std::filesystem::path& file) {
        std::uintmax_t bytes = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const bool take = name.rfind("TapeDeck 1 ", 0) == 0 && before.count(entry.path()) == 0;
            const bool hidden = name.rfind(".korvane-", 0) == 0;
            const std::uintmax_t size = std::filesystem::file_size(entry.path(), error);
            if ((take || hidden) && !error && size > bytes)
                bytes = size, file = entry.path();
        }
        return bytes;
    };
    setDeckControl(host, (deck + " Record").c_str(), 1.0f);
    renderBlocks(host, std::vector<float>(512));
    setDeckControl(host, (deck + " Play").c_str(), 1.0f);
    std::filesystem::path file;
    size_t at = 0;
    test_support::waitUntil(
        kTakePatience, [&] { return newTakeBytes(file) > kMoreThanAHeader; },
        [&] {
            const auto from = take.begin() + std::ptrdiff_t(at);
            renderBlocks(host, std::vector<float>(from, from + std::ptrdiff_t(std::min<size_t>(512, take.size() - at))));
            at = (at + 512) % take.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    EXPECT_GT(newTakeBytes(file), kMoreThanAHeader) << "the take was never created in " << folder;
    return file;
}

// Records the take on the head deck, stops, and waits until the deck
// re-opened it: PLAY pressed meanwhile plays it once it is open. Stopped
// again when this returns. midway runs when half the take is recorded.
template <class Host>
void recordTakeOn(Host& host, const std::vector<float>& take, const std::filesystem::path& folder,
                  const std::function<void()>& midway = {}, const std::string& deck = "TapeDeck 1")
{
    if (startRecordingOn(host, take, folder, deck).empty())
        return;
    const auto control = [&](const char* name, float value) { setDeckControl(host, (deck + name).c_str(), value); };
    const auto half = take.begin() + std::ptrdiff_t(take.size() / 2);
    renderBlocks(host, std::vector<float>(take.begin(), half));
    if (midway)
        midway();
    renderBlocks(host, std::vector<float>(half, take.end()));
    control(" Stop", 1.0f);
    renderBlocks(host, std::vector<float>(512));
    control(" Stop", 0.0f);
    control(" Play", 0.0f);
    control(" Record", 0.0f);
    renderBlocks(host, std::vector<float>(512));
    control(" Play", 1.0f);
    ASSERT_TRUE(renderUntilSounding(host)) << "the take was never re-opened";
    control(" Play", 0.0f);
    control(" Stop", 1.0f);
    renderBlocks(host, std::vector<float>(512));
    control(" Stop", 0.0f);
    renderBlocks(host, std::vector<float>(512));
}

} // namespace lv2_test
