// The preset browser in korvane-uihost: its file chooser runs no loop of
// its own (after a click on the menu's "New", a new bank, then the save
// chooser for its file, the host's scheduled step runs on time and its
// level lines keep coming while the chooser is up), and a key that no
// control took reaches the browser before the host.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace BrowserChooserInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The browser menu's "New" button (the bank buttons show with the bank
// list, the browser's opening view).
const char* const kNewBank = "click:21,83";

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("browser-chooser-in-host-" + name); }

} // namespace

using BrowserChooserInHost = UiHostTest;

TEST_F(BrowserChooserInHost, TheSaveChooserLeavesTheHostRunning)
{
    const fs::path before = shot("before"), up = shot("open");
    const HostLog log = runUiHost(
        {at(0.9, "screen:" + before.string()), at(1.0, kNewBank), at(1.4, "midi:FE"), at(1.9, "screen:" + up.string())},
        2.6);
    ASSERT_EQ(log.status, 0);
    const HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_NEAR(midi->time, 1.4, 0.1) << "the host's step ran on time while the chooser was up";
    EXPECT_GE(log.count("level", 1.0, 2.5), 12u) << "the level lines went on while the chooser was up";

    Png a, b;
    ASSERT_TRUE(readPng(before, a));
    ASSERT_TRUE(readPng(up, b));
    ASSERT_EQ(a.width, b.width);
    EXPECT_NE(a.area(0, 0, a.width, a.height), b.area(0, 0, b.width, b.height)) << "the chooser showed";
}

// The bank view's first cell, the empty rack beside the panels, and the
// cell's row.
const char* const kFirstCell = "click:60,273";
const char* const kBesideThePanels = "click:1000,400";
constexpr int kRowLeft = 8, kRowTop = 266, kRowRight = 176, kRowBottom = 281;

// A key that no control of the editor takes is offered to the browser
// before the host gets it: after a click on a cell and one beside the
// panels (the view no longer has the keys), Return starts renaming the
// selected preset in place.
TEST_F(BrowserChooserInHost, ReturnThatNoControlTookRenamesTheSelectedPreset)
{
    const fs::path before = shot("return-before"), after = shot("return-after");
    const HostLog log = runUiHost({at(0.8, kFirstCell), at(1.1, kBesideThePanels), at(1.4, "screen:" + before.string()),
                                   at(1.5, "key:Return"), at(1.9, "screen:" + after.string())},
                                  2.2);
    ASSERT_EQ(log.status, 0);
    Png a, b;
    ASSERT_TRUE(readPng(before, a));
    ASSERT_TRUE(readPng(after, b));
    ASSERT_GT(a.height, kRowBottom);
    EXPECT_NE(a.area(kRowLeft, kRowTop, kRowRight, kRowBottom), b.area(kRowLeft, kRowTop, kRowRight, kRowBottom))
        << "the name field opened over the cell";
}

} // namespace BrowserChooserInHost_test
