// The editor in a host under Xvfb: korvane-uihost (lilv and suil) opens
// each plug-in type's editor in its window at the forms' size, closes and
// reopens it, and keeps a screenshot whose chosen pixels show every member
// form painted at its place.
#include "editor/PngFile.h"
#include "support/TestSupport.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace EditorInHost_test {

namespace fs = std::filesystem;
using editor_test::kBrowserBackground;
using editor_test::kFormBackground;
using editor_test::kRackWell;
using editor_test::Png;
using editor_test::readPng;

namespace {

fs::path buildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Runs a program on the display; its standard output and exit status.
int runOn(const std::string& display, const std::string& command, std::vector<std::string>& lines)
{
    const std::string line = "DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0 " + command + " 2>/dev/null";
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string text(buffer);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int count(const std::vector<std::string>& lines, const std::string& start)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.compare(0, start.size(), start) == 0 ? 1 : 0;
    return n;
}

} // namespace

// korvane-uihost run on the shared virtual display: its output lines and
// exit status.
class UiHostRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!uia_test::XvfbServer::shared().isRunning())
            GTEST_SKIP() << uia_test::XvfbServer::shared().getFailure();
        ASSERT_TRUE(fs::exists(program())) << program();
    }
    static fs::path program() { return buildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"; }
    static int run(const std::string& arguments, std::vector<std::string>& lines)
    {
        return runOn(uia_test::XvfbServer::shared().getDisplayName(),
                     korvane_test::shellWord(program().string()) + " " + arguments, lines);
    }
};

// The host loads the state before it opens the editor: the layout saved
// with it (here the left frame closed, its column covered by a plain fill
// while the editor keeps its size) comes back all the same.
TEST_F(UiHostRun, TheLayoutOfAStateLoadedBeforeTheEditorOpensIsRestored)
{
    const fs::path state = fs::temp_directory_path() / "editor-layout-state.bin";
    const fs::path savedShot = fs::temp_directory_path() / "editor-layout-saved.png";
    const fs::path restoredShot = fs::temp_directory_path() / "editor-layout-restored.png";
    for (const fs::path& file : {state, savedShot, restoredShot})
        fs::remove(file);
    // A place in the left frame's page, the preset manager.
    const int pageX = 5, pageY = 300;
    std::vector<std::string> saved;
    ASSERT_EQ(run("--seconds 1.2 --at 0.8:click:552,43 --at " +
                      korvane_test::shellWord("1.1:shot:" + savedShot.string()) + " --save-state " +
                      korvane_test::shellWord(state.string()),
                  saved),
              0);
    Png before;
    ASSERT_TRUE(readPng(savedShot, before));
    ASSERT_NE(before.at(pageX, pageY), kBrowserBackground) << "the click closed the left frame";
    std::vector<std::string> restored;
    ASSERT_EQ(run("--seconds 0.5 --state " + korvane_test::shellWord(state.string()) + " --screenshot " +
                      korvane_test::shellWord(restoredShot.string()),
                  restored),
              0);
    Png after;
    ASSERT_TRUE(readPng(restoredShot, after));
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.at(pageX, pageY), before.at(pageX, pageY));
    for (const fs::path& file : {state, savedShot, restoredShot})
        fs::remove(file);
}

// Each open's first frame already fills the editor's whole size: the host
// never sees a frame of the size its window had before the editor's.
TEST_F(UiHostRun, EachOpenPaintsItsFirstFrameAtTheEditorsSize)
{
    std::vector<std::string> lines;
    ASSERT_EQ(run("--seconds 0.3 --reopen 4", lines), 0);
    int width = 0;
    int height = 0;
    for (const std::string& l : lines)
        std::sscanf(l.c_str(), "size %d %d", &width, &height);
    ASSERT_GT(width, 400);
    int frames = 0;
    for (const std::string& l : lines) {
        int w = 0;
        int h = 0;
        long bare = -1;
        if (std::sscanf(l.c_str(), "first %d %d %ld", &w, &h, &bare) != 3)
            continue;
        ++frames;
        EXPECT_EQ(w, width) << "open " << frames;
        EXPECT_EQ(h, height) << "open " << frames;
        // A few of the skin's own pixels have the host window's colour; a
        // frame of any smaller size would leave whole bands of it.
        EXPECT_LT(bare, long(width) * height / 100) << "open " << frames << ": pixels the first frame left bare";
    }
    EXPECT_EQ(frames, 5);
}

class EditorInHost : public UiHostRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditorInHost, OpensAtTheFormsSizeReopensAndPaintsEveryForm)
{
    fs::create_directories(buildFolder() / "screenshots");
    const std::string type = GetParam();
    const fs::path shot = buildFolder() / "screenshots" / ("editor-" + std::string(type == std::string("mono") ? "qzMS" : "qzSS") + ".png");
    fs::remove(shot);

    std::vector<std::string> lines;
    const int status =
        run("--plugin " + type + " --seconds 0.3 --reopen 4 --screenshot " + korvane_test::shellWord(shot.string()),
            lines);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(count(lines, "editor open"), 5);
    EXPECT_EQ(count(lines, "editor closed"), 5);
    EXPECT_EQ(count(lines, "editor closed 0"), 5) << "each close leaves no window in the host's";
    int width = 0;
    int height = 0;
    for (const std::string& l : lines)
        std::sscanf(l.c_str(), "size %d %d", &width, &height);
    EXPECT_GT(width, 400);
    EXPECT_GE(height, 400);

    Png png;
    ASSERT_TRUE(readPng(shot, png));
    ASSERT_EQ(png.width, width);
    ASSERT_EQ(png.height, height);
    // The skin's forms are drawn on their background where the host's
    // window (0x202020) would otherwise show: title bar, left frame menu,
    // preset manager page, tool bar, and the rack view's well.
    const struct {
        const char* form;
        int x;
        int y;
        uint32_t colour;
    } places[] = {{"title bar", 2, 2, kFormBackground},
                  {"left frame menu", 2, 30, kFormBackground},
                  {"preset manager", 5, 300, kBrowserBackground},
                  {"tool bar", width - 5, 30, kFormBackground},
                  {"rack", width / 2, height - 5, kRackWell}};
    for (const auto& p : places)
        EXPECT_EQ(png.at(p.x, p.y), p.colour) << p.form;
}

INSTANTIATE_TEST_SUITE_P(BothTypes, EditorInHost, ::testing::Values("stereo", "mono"));

// The stand-alone program: its main window at the forms' size with every
// member form painted; full screen covers the screen.
TEST(StandaloneEditor, OpensItsWindowAndFillsTheScreenOnRequest)
{
    uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
    if (!server.isRunning())
        GTEST_SKIP() << server.getFailure();
    const fs::path program = buildFolder() / "lv2" / "korvane.lv2" / "korvane-editor";
    ASSERT_TRUE(fs::exists(program)) << program;
    fs::create_directories(buildFolder() / "screenshots");
    const fs::path shot = buildFolder() / "screenshots" / "editor-standalone.png";
    fs::remove(shot);

    std::vector<std::string> lines;
    ASSERT_EQ(runOn(server.getDisplayName(),
                    korvane_test::shellWord(program.string()) + " --seconds 0.3 --screenshot " +
                        korvane_test::shellWord(shot.string()),
                    lines),
              0);
    EXPECT_EQ(count(lines, "window 0x"), 1);
    int width = 0;
    int height = 0;
    for (const std::string& l : lines)
        std::sscanf(l.c_str(), "size %d %d", &width, &height);
    Png png;
    ASSERT_TRUE(readPng(shot, png));
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(png.at(2, 2), kFormBackground);
    EXPECT_EQ(png.at(width / 2, height - 5), kRackWell);

    std::vector<std::string> full;
    ASSERT_EQ(runOn(server.getDisplayName(), korvane_test::shellWord(program.string()) + " --seconds 0.3 --full-screen",
                    full),
              0);
    int fullWidth = 0;
    int fullHeight = 0;
    for (const std::string& l : full)
        std::sscanf(l.c_str(), "size %d %d", &fullWidth, &fullHeight);
    EXPECT_GT(fullWidth, width); // the screen is wider than the forms
    EXPECT_EQ(fullHeight, 800);  // the whole screen's height
}

// The title bar's about button shows the about box without a loop of its
// own: the host's loop goes on (a step scheduled while the box is up runs
// on time, level lines keep coming), the editor takes no input while the
// box is up (a drag on the master knob grabs nothing), Escape ends the box
// and the knob takes drags again. A second box ends on a click on its close
// switch whose press and release come at once (no hold time); a third, left
// open, ends cleanly when another program destroys the host's window.
TEST_F(UiHostRun, TheAboutBoxLeavesTheHostRunning)
{
    // The box (320 x 180) centred over the 1200 x 640 editor; its close
    // switch's centre.
    const std::string closeSwitch = "600,389";
    std::vector<std::string> lines;
    const int status = run("--seconds 6.6 --at 1.5:click:970,12 --at 2.5:midi:FE --at 2.6:drag:442,12,0,20"
                           " --at 3.3:key:Escape --at 3.6:drag:442,12,0,20 --at 4.2:click:970,12"
                           " --at 4.8:press:" + closeSwitch + " --at 4.8:release:" + closeSwitch +
                           " --at 5.2:drag:442,12,0,20 --at 5.8:click:970,12 --at 6.2:destroy:",
                           lines);
    EXPECT_EQ(status, 0);
    double level = 0.0;
    double midiAt = -1.0;
    double lastLevel = 0.0;
    std::vector<double> touches;
    for (const std::string& l : lines) {
        double time = 0.0;
        if (std::sscanf(l.c_str(), "level %lf", &time) == 1)
            lastLevel = level = time;
        else if (l.compare(0, 5, "midi ") == 0)
            midiAt = level;
        else if (l.compare(0, 6, "touch ") == 0)
            touches.push_back(level);
    }
    EXPECT_GT(midiAt, 2.2) << "the host's step ran on time while the box was up";
    EXPECT_GT(lastLevel, 5.9) << "the host's loop ran until its window went";
    ASSERT_EQ(touches.size(), 4u) << "only the drags after the box had gone reached the knob";
    EXPECT_GT(touches[0], 3.4);
    EXPECT_GT(touches[2], 5.0);
    EXPECT_EQ(count(lines, "parent destroyed"), 1);
    EXPECT_EQ(count(lines, "editor closed"), 1);
    EXPECT_EQ(count(lines, "x error"), 0);
}

// Two instances in one host, each with its editor in a window of its own:
// both open at the forms' size, each paints its forms, and both close.
TEST_F(UiHostRun, TwoInstancesHaveTwoEditors)
{
    fs::create_directories(buildFolder() / "screenshots");
    const fs::path shot = buildFolder() / "screenshots" / "editor-two-instances.png";
    const fs::path second = buildFolder() / "screenshots" / "editor-two-instances-2.png";
    fs::remove(shot);
    fs::remove(second);

    std::vector<std::string> lines;
    ASSERT_EQ(run("--instances 2 --seconds 0.5 --screenshot " + korvane_test::shellWord(shot.string()), lines), 0);
    EXPECT_EQ(count(lines, "window 0x"), 2);
    std::vector<std::string> editors;
    for (const std::string& l : lines)
        if (l.compare(0, 11, "editor open") == 0)
            editors.push_back(l);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_NE(editors[0], editors[1]) << "each instance has its own editor window";
    EXPECT_EQ(count(lines, "editor closed"), 2);
    Png a;
    Png b;
    ASSERT_TRUE(readPng(shot, a));
    ASSERT_TRUE(readPng(second, b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // The second window lies 40 pixels down and right over the first, which
    // shows only its title bar and left edge.
    ASSERT_GT(a.width, 400);
    EXPECT_EQ(a.at(2, 2), kFormBackground);
    EXPECT_EQ(a.at(2, 300), kBrowserBackground);
    EXPECT_EQ(b.at(2, 2), kFormBackground);
    EXPECT_EQ(b.at(b.width / 2, b.height - 5), kRackWell);
}

// A host that closes the editor from inside the touch the editor reports
// (a cleanup during the UI's own idle call): the UI stops calling the host
// and goes once the call returns; nothing is used after it was freed.
TEST_F(UiHostRun, ACleanupDuringTheUIsOwnCallIsSafe)
{
    std::vector<std::string> lines;
    // The sanitizer's report goes to standard error; a finding makes the
    // program end with a failure status.
    const int status = run("--seconds 2 --at 0.9:close: --at 1.0:drag:442,12,0,30", lines);
    EXPECT_EQ(status, 0);
    std::string log;
    for (const std::string& l : lines)
        log += l + "\n";
    EXPECT_EQ(count(lines, "editor closed in a callback"), 1) << log;
    EXPECT_EQ(count(lines, "touch "), 1) << "nothing reached the host after the close";
    EXPECT_EQ(count(lines, "write "), 0);
}

}  // namespace EditorInHost_test
