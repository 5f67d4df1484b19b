// The bars in a host under Xvfb: korvane-uihost plays a quiet sine through
// the plug-in while its script drags the title bar's master knob, hovers and
// clicks the tool bar's undo button and writes the master volume from the
// host's side. The host's log (touches, port writes, the output level every
// 0.1 s) and its screenshots show what the user hears and sees.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace BarsInHost_test {

namespace fs = std::filesystem;
using editor_test::Png;

namespace {

using editor_test::buildFolder;

// Places in the editor's window: the title bar's master knob, the place
// under it where its value hint opens, the tool bar's undo button, and the
// band under the tool bar where the undo button's hint opens.
constexpr int kKnobX = 442;
constexpr int kKnobY = 12;
constexpr int kKnobLeft = 430, kKnobTop = 0, kKnobRight = 454, kKnobBottom = 24;
constexpr int kUndoX = 992;
constexpr int kUndoY = 42;
constexpr int kValueHintTop = 30, kValueHintRight = 560, kValueHintBottom = 52;
constexpr int kHintTop = 62, kHintBottom = 86, kHintLeft = 960;
// The tool bar's preset number.
constexpr int kNumberLeft = 204, kNumberTop = 34, kNumberRight = 228, kNumberBottom = 50;

// The master's default: the value whose gain is 1.
const double kUnityMaster = (20.0 * std::log10(1.0061582) + 38.1697) / 44.1697;

using Line = editor_test::HostLine;
using Log = editor_test::HostLog;
using editor_test::masterGain;

Log runHost(const std::vector<std::string>& script, double seconds) { return editor_test::runUiHost(script, seconds); }

// A screenshot's path in a folder of the process's own: copies of the test
// that run side by side never write or read each other's shots (the host
// writes a shot through a temporary file named after it).
fs::path shot(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("bars-in-host-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / ("bars-in-host-" + name + ".png");
    fs::remove(path);
    return path;
}

// Reads a shot and keeps a copy among the screenshots for a person to look at.
Png readPng(const fs::path& path)
{
    Png png;
    editor_test::readPng(path, png);
    std::error_code ignored; // the test's own checks report a missing shot
    fs::create_directories(buildFolder() / "screenshots", ignored);
    fs::copy_file(path, buildFolder() / "screenshots" / path.filename(), fs::copy_options::overwrite_existing, ignored);
    return png;
}

// How far right the undo button's hint reaches: the last column of the band
// under the tool bar holding anything but the forms' background; 0 with no
// hint open.
int hintRight(const Png& png)
{
    int right = 0;
    for (int y = kHintTop; y < kHintBottom; ++y)
        for (int x = kHintLeft; x < png.width - 40; ++x) // the rack's rail and scroll bar lie beyond
            if (png.at(x, y) != editor_test::kFormBackground && png.at(x, y) != editor_test::kRackWell)
                right = std::max(right, x);
    return right;
}

using editor_test::at;
std::string drag(int dy) { return "drag:" + std::to_string(kKnobX) + "," + std::to_string(kKnobY) + ",0," + std::to_string(dy); }
const std::string kHoverUndo = "move:" + std::to_string(kUndoX) + "," + std::to_string(kUndoY);

class BarsInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(fs::exists(buildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"));
    }
};

} // namespace

// Dragging the master knob down: the host sees the grab, the knob's values
// as port writes and the release, in that order, the output falls by the
// law's gain of the last value written, and the value hint shows meanwhile.
TEST_F(BarsInHost, MasterKnobDragChangesTheOutputByTheAudioOutLaw)
{
    const fs::path still = shot("drag-before");
    const fs::path during = shot("drag");
    const Log log = runHost({at(1.3, "shot:" + still.string()), at(1.5, drag(40)), at(1.75, "shot:" + during.string())}, 3.0);
    ASSERT_EQ(log.status, 0);
    const Line* grab = log.first("touch");
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->value, 1.0);
    const Line* release = log.first("touch", log.indexOf(grab) + 1);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->port, grab->port);
    EXPECT_EQ(release->value, 0.0);

    std::vector<double> written;
    for (size_t i = log.indexOf(grab) + 1; i < log.indexOf(release); ++i)
        if (log.lines[i].kind == "write") {
            EXPECT_EQ(log.lines[i].port, grab->port);
            written.push_back(log.lines[i].value);
        }
    ASSERT_GE(written.size(), 2u);
    EXPECT_TRUE(std::is_sorted(written.rbegin(), written.rend())) << "a downward drag only lowers the value";
    EXPECT_LT(written.back(), kUnityMaster - 0.2);

    const double before = log.level(0.5, grab->time);
    const double after = log.level(release->time + 0.3, 3.0);
    EXPECT_NEAR(after - before, 20.0 * std::log10(masterGain(written.back()) / masterGain(kUnityMaster)), 0.2);
    // The value hint opens under the knob while it is dragged.
    const Png a = readPng(still);
    const Png b = readPng(during);
    ASSERT_GT(a.width, kValueHintRight);
    ASSERT_GT(b.width, kValueHintRight);
    EXPECT_NE(a.area(kKnobLeft, kValueHintTop, kValueHintRight, kValueHintBottom),
              b.area(kKnobLeft, kValueHintTop, kValueHintRight, kValueHintBottom));
}

// The undo button's hint names the knob's step once the drag is done (it
// grows from the opening step's short name), a click restores the level,
// and the hint then names the earlier step again.
TEST_F(BarsInHost, UndoRestoresTheLevelAndItsHintNamesTheStep)
{
    const fs::path before = shot("undo-hint-before");
    const fs::path named = shot("undo-hint-named");
    const fs::path after = shot("undo-hint-after");
    const Log log = runHost({at(0.5, kHoverUndo), at(1.6, "shot:" + before.string()), at(1.8, drag(40)),
                             at(2.4, kHoverUndo), at(3.5, "shot:" + named.string()),
                             at(3.7, "click:" + std::to_string(kUndoX) + "," + std::to_string(kUndoY)),
                             at(4.0, "move:" + std::to_string(kUndoX - 2) + "," + std::to_string(kUndoY + 2)),
                             at(5.1, "shot:" + after.string())},
                            5.3);
    ASSERT_EQ(log.status, 0);
    const Line* release = log.first("touch", log.indexOf(log.first("touch")) + 1);
    ASSERT_NE(release, nullptr);
    const double original = log.level(0.3, 1.8);
    const double dragged = log.level(release->time + 0.3, 3.7);
    EXPECT_LT(dragged, original - 6.0);
    EXPECT_NEAR(log.level(4.2, 5.3), original, 0.1);

    const int shortHint = hintRight(readPng(before));
    const int stepHint = hintRight(readPng(named));
    const int afterHint = hintRight(readPng(after));
    EXPECT_GT(shortHint, kUndoX) << "the hint is open";
    EXPECT_GT(stepHint, shortHint + 50) << "the hint names the knob's step";
    EXPECT_NEAR(afterHint, shortHint, 4) << "after the undo the hint names the opening step again";
}

// A port write from the host's side moves the knob on the editor's next tick
// without a write coming back; the knob's next drag starts from that value,
// and writing the default back draws the knob as it was.
TEST_F(BarsInHost, HostAutomationMovesTheKnob)
{
    const fs::path start = shot("automation-start");
    const fs::path moved = shot("automation-moved");
    const fs::path back = shot("automation-back");
    // The master's port, taken from a first run's grab.
    const Log probe = runHost({at(1.0, drag(10))}, 1.8);
    ASSERT_EQ(probe.status, 0);
    const Line* grab = probe.first("touch");
    ASSERT_NE(grab, nullptr);
    const std::string port = std::to_string(grab->port);

    const Log log = runHost({at(1.0, "shot:" + start.string()), at(1.2, "set:" + port + "=0.3"),
                             at(1.6, "shot:" + moved.string()), at(1.8, drag(-10)),
                             at(2.6, "set:" + port + "=" + std::to_string(kUnityMaster)),
                             at(3.0, "shot:" + back.string())},
                            3.2);
    ASSERT_EQ(log.status, 0);
    const Line* automate = log.first("automate");
    ASSERT_NE(automate, nullptr);
    const Line* touch = log.first("touch", log.indexOf(automate));
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(log.first("write", log.indexOf(automate)), touch + 1) << "no write came back before the drag";
    EXPECT_NEAR(touch[1].value, 0.3, 0.011) << "the drag starts at the automated value";
    EXPECT_LT(log.level(1.3, touch->time), log.level(0.3, 1.2) - 10.0);

    const Png a = readPng(start);
    const Png b = readPng(moved);
    const Png c = readPng(back);
    ASSERT_GT(a.width, kKnobRight);
    ASSERT_GT(b.width, kKnobRight);
    ASSERT_GT(c.width, kKnobRight);
    EXPECT_NE(a.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom), b.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom));
    EXPECT_EQ(a.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom), c.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom));
}

// The tool bar's preset stepping: a fresh instance shows no preset, the
// first step forward loads the bank's first factory preset, the next one
// the second, and stepping back the first again; the output changes with
// each load and the bar's number follows on its next tick.
TEST_F(BarsInHost, PresetSteppingLoadsAFactoryPresetAndTheOutputChanges)
{
    constexpr int kNextX = 464, kPreviousX = 420, kStepY = 42;
    const std::string next = "click:" + std::to_string(kNextX) + "," + std::to_string(kStepY);
    const fs::path none = shot("preset-none");
    const fs::path first = shot("preset-first");
    const fs::path second = shot("preset-next");
    const fs::path back = shot("preset-back");
    const Log log = runHost({at(0.9, "shot:" + none.string()), at(1.0, next), at(2.0, "shot:" + first.string()),
                             at(2.2, next), at(3.2, "shot:" + second.string()),
                             at(3.4, "click:" + std::to_string(kPreviousX) + "," + std::to_string(kStepY)),
                             at(4.4, "shot:" + back.string())},
                            4.6);
    ASSERT_EQ(log.status, 0);
    const double clean = log.level(1.5, 2.2);
    const double crunch = log.level(2.7, 3.4);
    EXPECT_GT(std::abs(clean - log.level(0.3, 1.0)), 3.0) << "the first preset sounds other than the empty rack";
    // The factory presets are levelled alike; on the quiet sine the first
    // two still lie about 2.9 dB apart.
    EXPECT_GT(std::abs(crunch - clean), 2.0);
    EXPECT_GT(std::abs(log.level(3.9, 4.6) - crunch), 2.0);

    const Png n = readPng(none);
    const Png a = readPng(first);
    const Png b = readPng(second);
    const Png c = readPng(back);
    for (const Png* png : {&n, &a, &b, &c})
        ASSERT_GT(png->width, kNumberRight);
    const auto number = [&](const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); };
    EXPECT_NE(number(n), number(a));
    EXPECT_NE(number(a), number(b));
    EXPECT_EQ(number(a), number(c));
}

namespace {

// The tool bar's preset name field in the editor's window and its
// background.
constexpr int kNameX = 280, kNameY = 43;
constexpr int kNameLeft = 234, kNameTop = 36, kNameRight = 318, kNameBottom = 50;
constexpr uint32_t kNameBackground = 0x202226u;

// The last column of the name field holding text; 0 for an empty field.
int nameRight(const Png& png)
{
    int right = 0;
    for (int y = kNameTop; y < kNameBottom; ++y)
        for (int x = kNameLeft; x < kNameRight; ++x)
            if (png.at(x, y) != kNameBackground)
                right = std::max(right, x);
    return right;
}

// The last value written between a grab and its release.
double lastWrite(const Log& log, const Line* grab)
{
    double value = NAN;
    for (size_t i = log.indexOf(grab) + 1; i < log.lines.size() && log.lines[i].kind != "touch"; ++i)
        if (log.lines[i].kind == "write")
            value = log.lines[i].value;
    return value;
}

} // namespace

// A double click in the preset name field selects the whole name, typed
// keys replace it (shift types a capital), and Return keeps the new name.
// The program change first loads the factory's first preset, whose name the
// field then shows.
TEST_F(BarsInHost, ADoubleClickAndTypedKeysRenameThePreset)
{
    const fs::path before = shot("name-before");
    const fs::path upper = shot("name-upper");
    const fs::path lower = shot("name-lower");
    const fs::path kept = shot("name-kept");
    const std::string field = std::to_string(kNameX) + "," + std::to_string(kNameY);
    const Log log = runHost({at(0.3, "midi:C0,00"), at(0.9, "shot:" + before.string()), at(1.0, "dclick:" + field), at(1.4, "key:shift+q"),
                             at(1.6, "shot:" + upper.string()), at(1.7, "key:BackSpace"), at(1.8, "key:q"),
                             at(2.0, "shot:" + lower.string()), at(2.1, "key:Return"), at(2.4, "shot:" + kept.string())},
                            2.6);
    ASSERT_EQ(log.status, 0);
    const Png a = readPng(before);
    const Png b = readPng(upper);
    const Png c = readPng(lower);
    const Png d = readPng(kept);
    for (const Png* png : {&a, &b, &c, &d})
        ASSERT_GT(png->width, kNameRight);
    EXPECT_GT(nameRight(a), kNameLeft + 20) << "the factory preset has a name";
    EXPECT_LT(nameRight(b), kNameLeft + 12) << "one character replaced the whole name";
    EXPECT_LT(nameRight(c), kNameLeft + 12);
    const auto name = [](const Png& png) { return png.area(kNameLeft, kNameTop, kNameRight, kNameBottom); };
    EXPECT_NE(name(b), name(c)) << "shift typed a capital";
    EXPECT_LT(nameRight(d), kNameLeft + 12) << "Return kept the typed name";
}

// A right click on the master knob opens its control menu without a grab or
// a write (a click on the rack's empty well closes the menu); a drag with
// shift held moves it by the knob's fine factor (a fifth) of what the same
// drag moves it without.
TEST_F(BarsInHost, ARightClickTouchesNothingAndShiftDragsFinely)
{
    const std::string knob = std::to_string(kKnobX) + "," + std::to_string(kKnobY);
    const Log log = runHost({at(1.0, "rclick:" + knob), at(1.2, "click:900,500"), at(1.5, "shift+" + drag(40)),
                             at(2.3, drag(40))},
                            3.0);
    ASSERT_EQ(log.status, 0);
    std::vector<const Line*> grabs;
    for (const Line& line : log.lines)
        if (line.kind == "touch" && line.value == 1.0)
            grabs.push_back(&line);
    ASSERT_EQ(grabs.size(), 2u) << "the right click grabbed nothing";
    const double fine = lastWrite(log, grabs[0]);
    const double coarse = lastWrite(log, grabs[1]);
    ASSERT_FALSE(std::isnan(fine));
    ASSERT_FALSE(std::isnan(coarse));
    EXPECT_NEAR((kUnityMaster - fine) / (fine - coarse), 0.2, 0.06);
}

// A MIDI program change the host sends into the plug-in loads that factory
// preset: the output changes and the tool bar shows the new number.
TEST_F(BarsInHost, AScriptedProgramChangeLoadsAFactoryPreset)
{
    const fs::path first = shot("midi-first");
    const fs::path loaded = shot("midi-loaded");
    const Log log = runHost({at(0.9, "shot:" + first.string()), at(1.0, "midi:C0,01"), at(2.0, "shot:" + loaded.string())},
                            2.3);
    ASSERT_EQ(log.status, 0);
    ASSERT_NE(log.first("midi"), nullptr);
    EXPECT_GT(std::abs(log.level(1.5, 2.3) - log.level(0.3, 1.0)), 3.0);
    const Png a = readPng(first);
    const Png b = readPng(loaded);
    ASSERT_GT(a.width, kNumberRight);
    ASSERT_GT(b.width, kNumberRight);
    EXPECT_NE(a.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom),
              b.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom));
}

// The tool bar's preset menu, clicked open, lists the bank's presets under
// its button; choosing the second loads that factory preset: the output
// changes, the bar's number follows and the menu is gone.
TEST_F(BarsInHost, ThePresetMenuLoadsAFactoryPreset)
{
    constexpr int kMenuX = 360, kMenuY = 43, kSecondEntryX = 345, kSecondEntryY = 76;
    constexpr int kListLeft = 324, kListTop = 54, kListRight = 376, kListBottom = 118;
    const fs::path first = shot("menu-first");
    const fs::path open = shot("menu-open");
    const fs::path loaded = shot("menu-loaded");
    const Log log = runHost({at(0.9, "shot:" + first.string()),
                             at(1.0, "click:" + std::to_string(kMenuX) + "," + std::to_string(kMenuY)),
                             at(1.5, "shot:" + open.string()),
                             at(1.7, "click:" + std::to_string(kSecondEntryX) + "," + std::to_string(kSecondEntryY)),
                             at(2.6, "shot:" + loaded.string())},
                            2.8);
    ASSERT_EQ(log.status, 0);
    EXPECT_GT(std::abs(log.level(2.1, 2.8) - log.level(0.3, 1.0)), 3.0);
    const Png a = readPng(first);
    const Png b = readPng(open);
    const Png c = readPng(loaded);
    for (const Png* png : {&a, &b, &c})
        ASSERT_GT(png->width, kListRight);
    const auto list = [&](const Png& png) { return png.area(kListLeft, kListTop, kListRight, kListBottom); };
    EXPECT_NE(list(a), list(b)) << "the menu opened under its button";
    EXPECT_EQ(list(a), list(c)) << "the choice closed the menu";
    const auto number = [&](const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); };
    EXPECT_NE(number(a), number(c));
}

}  // namespace BarsInHost_test
