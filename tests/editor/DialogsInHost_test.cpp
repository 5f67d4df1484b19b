// The editor's file chooser and its "New Controller detected!" notice in
// korvane-uihost: they run no loop of their own, so the host keeps running
// while they are up and the editor under them takes no input.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace DialogsInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The browser's "load bank" button and the master knob, in the 1200 x 640
// editor; the chooser (520 x 400) stands centred over the editor.
const char* const kLoadBankButton = "177,63";
const char* const kMasterKnobDrag = "drag:442,12,0,20";
constexpr int kChooserLeft = 340, kChooserTop = 120;
// The chooser wears the editor's skin: its ground is the menus' ground.
constexpr uint32_t kChooserFace = 0x24272C;
// The title bar's master knob's control menu (right click) and its
// "  Learn" entry.
const char* const kMasterMenu = "rclick:442,12";
const char* const kLearnEntry = "click:471,42";
// The notice's "OK", the notice centred over the editor.
const char* const kNoticeOk = "706,371";

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("dialogs-in-host-" + name); }

} // namespace

using DialogsInHost = UiHostTest;

// "load bank..." from the browser: the host's scheduled MIDI step runs on
// time and its level lines keep coming while the chooser is up; a drag on
// the master knob meanwhile grabs nothing; Escape (the pointer over the
// chooser, where the keys go) ends it and the knob takes drags again.
TEST_F(DialogsInHost, TheFileChooserLeavesTheHostRunning)
{
    const fs::path before = shot("before");
    const fs::path up = shot("chooser");
    const fs::path after = shot("after");
    const HostLog log = runUiHost({at(0.8, "screen:" + before.string()), at(1.0, std::string("click:") + kLoadBankButton),
                                   at(1.6, "screen:" + up.string()), at(1.8, "midi:FE"), at(2.0, kMasterKnobDrag),
                                   at(2.6, "move:600,320"), at(2.8, "key:Escape"), at(3.2, "screen:" + after.string()),
                                   at(3.4, kMasterKnobDrag)},
                                  4.2);
    ASSERT_EQ(log.status, 0);
    const HostLine* midi = log.first("midi");
    ASSERT_NE(midi, nullptr);
    EXPECT_GT(midi->time, 1.5) << "the host's step ran while the chooser was up";
    EXPECT_GT(log.all("level").back()->time, 4.0) << "the host's loop ran to its end";
    const std::vector<const HostLine*> touches = log.all("touch");
    ASSERT_EQ(touches.size(), 2u) << "only the drag after the chooser had gone reached the knob";
    EXPECT_GT(touches[0]->time, 3.0);

    Png shown, beforeShot, afterShot;
    ASSERT_TRUE(readPng(up, shown));
    ASSERT_TRUE(readPng(before, beforeShot));
    ASSERT_TRUE(readPng(after, afterShot));
    const int x = kChooserLeft + 4, y = kChooserTop + 4;
    EXPECT_EQ(shown.at(x, y), kChooserFace) << "the chooser stands over the editor";
    EXPECT_NE(beforeShot.at(x, y), kChooserFace);
    EXPECT_EQ(afterShot.at(x, y), beforeShot.at(x, y)) << "Escape took the chooser away";
}

// The chooser and the about box wear the editor's skin: the chooser says
// what it is for ("load bank...") on its first line, its type menu opens as
// a menu above its button, and the about box's text field shows the about
// text.
TEST_F(DialogsInHost, TheChooserAndTheAboutBoxWearTheSkinAndSayWhatTheyAre)
{
    const fs::path chooser = shot("skinned-chooser"), typeMenu = shot("skinned-type-menu"), about = shot("about");
    const HostLog log = runUiHost({at(1.0, std::string("click:") + kLoadBankButton),
                                   at(1.6, "screen:" + chooser.string()), at(1.8, "click:600,438"),
                                   at(2.2, "screen:" + typeMenu.string()), at(2.4, "move:600,320"),
                                   at(2.5, "key:Escape"), at(2.7, "key:Escape"), at(3.0, "click:969,11"),
                                   at(3.6, "screen:" + about.string())},
                                  3.9);
    ASSERT_EQ(log.status, 0);
    Png shown, menu, box;
    ASSERT_TRUE(readPng(chooser, shown));
    ASSERT_TRUE(readPng(typeMenu, menu));
    ASSERT_TRUE(readPng(about, box));
    // Pixels of an area that are not the given ground.
    const auto inked = [](const Png& png, int x1, int y1, int x2, int y2, uint32_t ground) {
        size_t n = 0;
        for (uint32_t pixel : png.area(x1, y1, x2, y2))
            n += pixel != ground ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown.at(kChooserLeft + 4, kChooserTop + 4), kChooserFace);
    EXPECT_GT(inked(shown, kChooserLeft + 10, kChooserTop + 6, kChooserLeft + 200, kChooserTop + 24, kChooserFace), 60u)
        << "the caption line";
    EXPECT_GT(inked(menu, kChooserLeft + 62, kChooserTop + 290, kChooserLeft + 300, kChooserTop + 307, kChooserFace),
              inked(shown, kChooserLeft + 62, kChooserTop + 290, kChooserLeft + 300, kChooserTop + 307, kChooserFace) + 500)
        << "the type menu opens above its button";
    // The about box (320 x 180) stands centred over the editor; its text
    // field lies at (20, 104)-(300, 140) of it, on the field's ground.
    constexpr uint32_t kFieldGround = 0x202226;
    EXPECT_GT(inked(box, 440 + 26, 230 + 108, 440 + 290, 230 + 136, kFieldGround), 150u) << "the about text";
    // Light text on the skin's dark ground: the box is no white box, and
    // its name, version and vector-unit lines each show their text.
    const auto light = [&box](int x1, int y1, int x2, int y2) {
        size_t n = 0;
        for (uint32_t pixel : box.area(440 + x1, 230 + y1, 440 + x2, 230 + y2))
            n += std::min({pixel >> 16 & 0xFFu, pixel >> 8 & 0xFFu, pixel & 0xFFu}) > 0x90u ? 1 : 0;
        return n;
    };
    EXPECT_LT(light(0, 0, 320, 180), size_t(320 * 180 / 10)) << "the skin's dark ground";
    const struct {
        const char* line;
        int top, bottom;
    } lines[] = {{"name", 20, 40}, {"version", 55, 72}, {"vector units", 78, 96}};
    for (const auto& line : lines)
        EXPECT_GT(light(10, line.top, 300, line.bottom), 20u) << line.line;
}

// A controller learned on the master knob makes a pedal of its own: the
// "New Controller detected!" notice comes with the next user event (a
// move), stands over the editor while the host's loop keeps running, and a
// drag on the knob meanwhile grabs nothing; its "OK" ends it and the knob
// takes drags again.
TEST_F(DialogsInHost, TheLearnedControllerNoticeLeavesTheHostRunning)
{
    const fs::path before = shot("notice-before");
    const fs::path up = shot("notice");
    const fs::path after = shot("notice-after");
    const HostLog log =
        runUiHost({at(0.8, kMasterMenu), at(1.2, kLearnEntry), at(1.6, "midi:B0,07,40"),
                   at(1.7, "screen:" + before.string()), at(1.8, "move:600,320"), at(2.2, "screen:" + up.string()),
                   at(2.4, kMasterKnobDrag), at(2.9, "midi:FE"), at(3.1, "click:" + std::string(kNoticeOk)),
                   at(3.4, "screen:" + after.string()), at(3.6, kMasterKnobDrag)},
                  4.4);
    ASSERT_EQ(log.status, 0);
    const HostLine* tick = log.first("midi", log.indexOf(log.all("midi").front()) + 1);
    ASSERT_NE(tick, nullptr);
    EXPECT_GT(tick->time, 2.6) << "the host's step ran while the notice was up";
    EXPECT_GT(log.all("level").back()->time, 4.2) << "the host's loop ran to its end";
    const std::vector<const HostLine*> touches = log.all("touch");
    ASSERT_EQ(touches.size(), 2u) << "only the drag after the notice had gone reached the knob";
    EXPECT_GT(touches[0]->time, 3.1);

    Png beforeShot, shown, afterShot;
    ASSERT_TRUE(readPng(before, beforeShot));
    ASSERT_TRUE(readPng(up, shown));
    ASSERT_TRUE(readPng(after, afterShot));
    const auto middle = [](const Png& png) { return png.area(560, 300, 640, 340); };
    EXPECT_NE(middle(shown), middle(beforeShot)) << "the notice stands over the editor's middle";
    EXPECT_EQ(middle(afterShot), middle(beforeShot)) << "OK took the notice away";
}

} // namespace DialogsInHost_test
