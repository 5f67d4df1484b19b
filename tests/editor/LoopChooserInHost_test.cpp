// The Loop Machine's file buttons in korvane-uihost: the chooser they open
// runs no loop of its own, so the host keeps running while it is up, and the
// name typed into it receives the recorded loops.
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace LoopChooserInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The Loop Machine's panel at the top of the rack (the loop-machine state):
// Rec/Play/Dub and SAVE; a place over the chooser, which stands centred over
// the editor and takes the keys while the pointer is over it.
const char* const kRecPlayDub = "click:265,240";
const char* const kSave = "click:635,311";
const char* const kOverTheChooser = "move:600,320";

// HOME for the host, where the chooser starts without a last used place: a
// folder of the test's own, given back afterwards.
class HomeFolder {
public:
    HomeFolder() : m_folder(fs::temp_directory_path() / ("loop-chooser-home-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_folder);
        if (const char* home = std::getenv("HOME"))
            m_previous = home;
        ::setenv("HOME", m_folder.c_str(), 1);
    }
    ~HomeFolder()
    {
        if (m_previous.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", m_previous.c_str(), 1);
        fs::remove_all(m_folder);
    }
    const fs::path& folder() const { return m_folder; }

private:
    fs::path m_folder;
    std::string m_previous;
};

} // namespace

using LoopChooserInHost = UiHostTest;

// Rec/Play/Dub records and plays a loop; SAVE opens the chooser, the host's
// scheduled MIDI step runs on time and its level lines keep coming while it
// is up; the name typed and Return save the loops to a loop file there.
TEST_F(LoopChooserInHost, SaveLeavesTheHostRunningAndWritesTheTypedName)
{
    const fs::path state =
        toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", "loop-machine");
    ASSERT_FALSE(state.empty());
    const HomeFolder home;
    const HostLog log = runUiHost({at(0.8, kRecPlayDub), at(1.4, kRecPlayDub), at(1.8, kSave),
                                   at(2.1, kOverTheChooser), at(2.3, "midi:FE"), at(2.5, "key:t"), at(2.6, "key:a"),
                                   at(2.7, "key:k"), at(2.8, "key:e"), at(3.1, "key:Return")},
                                  4.2, "--state '" + state.string() + "'");
    ASSERT_EQ(log.status, 0);
    const HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_GT(midi->time, 2.1) << "the host's step ran while the chooser was up";
    EXPECT_GT(log.all("level").back()->time, 4.0) << "the host's loop ran to its end";
    fs::path saved;
    for (const fs::directory_entry& entry : fs::directory_iterator(home.folder()))
        if (entry.path().filename().string().rfind("take", 0) == 0)
            saved = entry.path();
    ASSERT_FALSE(saved.empty()) << "no file named take in the chooser's folder";
    EXPECT_EQ(saved.extension(), ".ls");
    EXPECT_GT(fs::file_size(saved), 1000u) << "the recorded loop is in the file";
}

} // namespace LoopChooserInHost_test
