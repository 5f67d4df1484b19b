// The Loop Machine's loops through three sessions of korvane-uihost: a loop
// recorded and saved with the session, the session reopened and, after an
// A/B compare, a preset store and an undo in the editor, saved again; the
// third session plays the loop, and the second wrote no loop file of its
// own.
#include "editor/MonoWav.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace LoopSessionInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The Loop Machine's panel at the top of the rack (the loop-machine state):
// Rec/Play/Dub; the preset list's A/B compare; the tool bar's Save (the
// preset store) and Undo.
const char* const kRecPlayDub = "click:265,240";
const char* const kCompare = "click:183,299";
const char* const kStore = "click:508,42";
const char* const kUndo = "click:991,41";

// A second of mono silence, the third session's input: what it plays is
// the loop alone.
fs::path silenceWav(const fs::path& folder)
{
    const fs::path path = folder / "silence.wav";
    editor_test::writeMonoWav(path, editor_test::kWavRate, [](uint32_t) { return 0.0; });
    return path;
}

size_t loopFilesIn(const fs::path& data)
{
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(data / "Quazar/Korvane/Recordings", error))
        count += entry.path().extension() == ".ls" ? 1 : 0;
    return count;
}

} // namespace

using LoopSessionInHost = UiHostTest;

TEST_F(LoopSessionInHost, ALoopSurvivesACompareAStoreAndAnUndoBeforeTheSecondSave)
{
    const fs::path folder = fs::temp_directory_path() / ("loop-session-in-host-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const char* data = std::getenv("XDG_DATA_HOME");
    const fs::path dataFolder = data != nullptr && *data ? fs::path(data) : fs::path(std::getenv("HOME")) / ".local/share";
    const fs::path start =
        toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", "loop-machine");
    ASSERT_FALSE(start.empty());
    const fs::path first = folder / "first.ttl", second = folder / "second.ttl";
    const HostLog recording = runUiHost({at(0.8, kRecPlayDub), at(1.4, kRecPlayDub)}, 2.0,
                                        "--state '" + start.string() + "' --save-state '" + first.string() + "'");
    ASSERT_EQ(recording.status, 0);
    const size_t written = loopFilesIn(dataFolder);
    const HostLog editing =
        runUiHost({at(0.6, kCompare), at(0.9, kCompare), at(1.2, kStore), at(1.5, kUndo)}, 2.0,
                  "--state '" + first.string() + "' --save-state '" + second.string() + "'");
    ASSERT_EQ(editing.status, 0);
    EXPECT_EQ(loopFilesIn(dataFolder), written) << "the loops as they were reopened name the file they came from";
    const HostLog playing = runUiHost({at(0.8, kRecPlayDub)}, 2.0,
                                      "--state '" + second.string() + "' --input '" + silenceWav(folder).string() + "'");
    ASSERT_EQ(playing.status, 0);
    EXPECT_GT(playing.level(1.2, 1.9), -45.0) << "the third session plays the quiet sine the first one recorded";
    EXPECT_LT(playing.level(0.2, 0.7), -80.0) << "over silent input";
    fs::remove_all(folder);
}

} // namespace LoopSessionInHost_test
