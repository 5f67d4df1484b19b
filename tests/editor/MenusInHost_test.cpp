// The editor's menus in korvane-uihost run no loop of their own: while one
// is open the host's scheduled steps run on time and its level lines keep
// coming, and choosing an entry still does what it did.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MenusInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The tool bar's preset menu button and its second entry; the menu's list
// under the button; the bar's preset number.
const char* const kPresetMenu = "click:360,43";
const char* const kSecondPreset = "click:345,76";
constexpr int kListLeft = 324, kListTop = 54, kListRight = 376, kListBottom = 118;
constexpr int kNumberLeft = 204, kNumberTop = 34, kNumberRight = 228, kNumberBottom = 50;
// The title bar's master knob: its control menu (right click).
const char* const kMasterMenu = "rclick:442,12";
const char* const kMasterKnobDrag = "drag:442,12,0,20";
const char* const kBesideTheMenus = "click:1000,400";
// A step's line has the time of the level line before it: the host prints a
// round's steps before its levels, and the levels come a window (0.1 s)
// apart, so the line reads up to a window and a round early.
constexpr double kStepLineEarly = 0.15;
constexpr int kMasterMenuLeft = 440, kMasterMenuTop = 14, kMasterMenuRight = 520, kMasterMenuBottom = 60;

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("menus-in-host-" + name); }

Png readShot(const fs::path& path)
{
    Png png;
    EXPECT_TRUE(readPng(path, png)) << path;
    return png;
}

} // namespace

using MenusInHost = UiHostTest;

// The preset menu stays open while the host's MIDI step runs and its level
// lines go on; the second entry then loads its preset: the output and the
// bar's number change and the menu is gone.
TEST_F(MenusInHost, ThePresetMenuLeavesTheHostRunningAndLoadsItsChoice)
{
    const fs::path before = shot("preset-before"), up = shot("preset-open"), after = shot("preset-loaded");
    const HostLog log = runUiHost({at(0.9, "screen:" + before.string()), at(1.0, kPresetMenu), at(1.4, "midi:FE"),
                                   at(1.8, "screen:" + up.string()), at(2.0, kSecondPreset),
                                   at(2.9, "screen:" + after.string())},
                                  3.2);
    ASSERT_EQ(log.status, 0);
    const HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_NEAR(midi->time, 1.4, kStepLineEarly) << "the host's step ran on time while the menu was open";
    EXPECT_GE(log.count("level", 1.0, 2.0), 8u) << "the level lines went on while the menu was open";
    EXPECT_GT(std::abs(log.level(2.4, 3.2) - log.level(0.3, 1.0)), 3.0) << "the chosen preset plays";

    const Png a = readShot(before), b = readShot(up), c = readShot(after);
    for (const Png* png : {&a, &b, &c})
        ASSERT_GT(png->width, kListRight);
    const auto list = [](const Png& png) { return png.area(kListLeft, kListTop, kListRight, kListBottom); };
    EXPECT_NE(list(b), list(a)) << "the menu was open after the host's step";
    EXPECT_EQ(list(c), list(a)) << "the choice closed the menu";
    const auto number = [](const Png& png) { return png.area(kNumberLeft, kNumberTop, kNumberRight, kNumberBottom); };
    EXPECT_NE(number(c), number(a));
}

// The master knob's control menu, open while the host's MIDI step runs:
// a click beside it ends it and the knob takes a drag again (one grab, one
// release).
TEST_F(MenusInHost, TheControlMenuLeavesTheHostRunning)
{
    const fs::path before = shot("control-before"), up = shot("control-open"), after = shot("control-closed");
    const HostLog log =
        runUiHost({at(0.8, "screen:" + before.string()), at(1.0, kMasterMenu), at(1.4, "midi:FE"),
                   at(1.7, "screen:" + up.string()), at(1.9, kBesideTheMenus), at(2.3, "screen:" + after.string()),
                   at(2.5, kMasterKnobDrag)},
                  3.2);
    ASSERT_EQ(log.status, 0);
    const HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_NEAR(midi->time, 1.4, kStepLineEarly) << "the host's step ran on time while the menu was open";
    EXPECT_GT(log.all("level").back()->time, 3.0);
    const std::vector<const HostLine*> touches = log.all("touch");
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_GT(touches[0]->time, 2.4);

    const Png a = readShot(before), b = readShot(up), c = readShot(after);
    const auto menu = [](const Png& png) {
        return png.area(kMasterMenuLeft, kMasterMenuTop, kMasterMenuRight, kMasterMenuBottom);
    };
    EXPECT_NE(menu(b), menu(a)) << "the menu was open after the host's step";
    EXPECT_EQ(menu(c), menu(a)) << "the click beside it closed it";
}

} // namespace MenusInHost_test
