// The tool bar's rack buttons in a host under Xvfb: korvane-uihost plays a
// quiet sine through the plug-in while its script clicks the tool bar's
// tool switches and "x2". The screenshots (kept in
// <build>/screenshots/tool-bar-in-host-*.png) show what each button did to
// the rack; the host's log shows every grab and port write.
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ToolBarInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::HostLine;
using editor_test::HostLog;
using editor_test::Png;

namespace {

// The tool bar's skin form and the window place of its undo button (as the
// bars' host test finds it), which fix where every tool bar button is.
constexpr unsigned kToolBarForm = 241;
constexpr unsigned kUndoButton = 15;
constexpr int kUndoX = 992, kUndoY = 42;
// The part of the window below the bars where the rack view lies.
constexpr int kRackTop = 70;
// The close box ("x") of the first panel under Audio In (the first tape
// deck, in the opening rack: the deck, then the tuner and the second deck).
constexpr int kCloseBoxX = 792, kCloseBoxY = 215;

struct Place {
    int x = 0, y = 0;
};

// The window place of a tool bar button's centre.
Place toolBarButton(unsigned id)
{
    static const editor_test::SkinRect undo = editor_test::skinRect(kToolBarForm, kUndoButton);
    const editor_test::SkinRect button = editor_test::skinRect(kToolBarForm, id);
    if (!undo.valid() || !button.valid())
        return {};
    return {kUndoX - undo.centreX() + button.centreX(), kUndoY - undo.centreY() + button.centreY()};
}

std::string pointer(const char* action, Place p) { return std::string(action) + ":" + std::to_string(p.x) + "," + std::to_string(p.y); }

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("tool-bar-in-host-" + name); }

Png readPng(const fs::path& path)
{
    Png png;
    if (!editor_test::readPng(path, png))
        ADD_FAILURE() << "no screenshot " << path;
    return png;
}

// How many pixels of the rack's part of the window differ between two
// screenshots of the same size.
int rackChange(const Png& a, const Png& b)
{
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return -1;
    int changed = 0;
    for (int y = kRackTop; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            changed += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return changed;
}

size_t countKind(const HostLog& log, const std::string& kind, size_t from = 0)
{
    size_t n = 0;
    for (size_t i = from; i < log.lines.size(); ++i)
        n += log.lines[i].kind == kind ? 1 : 0;
    return n;
}

class ToolBarInHost : public editor_test::UiHostTest {};

} // namespace

// Each tool switch changes the rack as its hint says: the two tape decks,
// the tuner and the metronome show or go, "Min" puts every panel small and
// "Restore" brings back exactly the rack "Min" changed. Two shots with no
// click between them measure what the running meters change alone.
TEST_F(ToolBarInHost, ToolSwitchesChangeTheRack)
{
    const struct {
        const char* name;
        unsigned id;
    } buttons[] = {{"tape-1", 4}, {"tape-2", 44}, {"tuner", 5}, {"metro", 37}, {"min", 3}, {"restore", 6}};
    std::vector<std::string> script;
    const fs::path still = shot("still");
    const fs::path first = shot("first");
    script.push_back(at(1.2, "shot:" + first.string()));
    script.push_back(at(1.5, "shot:" + still.string()));
    std::vector<fs::path> shots;
    double t = 1.7;
    for (const auto& button : buttons) {
        const Place place = toolBarButton(button.id);
        ASSERT_GT(place.x, 0) << button.name;
        shots.push_back(shot(button.name));
        script.push_back(at(t, pointer("click", place)));
        // Away from the button, so its hover look is not in the next shot.
        script.push_back(at(t + 0.2, "move:600,10"));
        script.push_back(at(t + 0.8, "shot:" + shots.back().string()));
        t += 1.0;
    }
    const HostLog log = editor_test::runUiHost(script, t + 0.2);
    ASSERT_EQ(log.status, 0);

    const int noise = rackChange(readPng(first), readPng(still));
    ASSERT_GE(noise, 0);
    Png before = readPng(still);
    for (size_t i = 0; i < shots.size(); ++i) {
        const Png after = readPng(shots[i]);
        EXPECT_GT(rackChange(before, after), noise + 2000) << buttons[i].name << " changes the rack";
        before = after;
    }
    // "Restore" returns the rack "Min" found.
    EXPECT_LE(rackChange(readPng(shots[3]), readPng(shots[5])), noise + 200);
}

// The close box of the first tape deck puts the deck away; the tuner moves
// up into its place, and its own close box puts the tuner away.
TEST_F(ToolBarInHost, ThePanelsCloseBoxesPutTheToolsAway)
{
    const fs::path first = shot("close-first");
    const fs::path still = shot("close-still");
    const fs::path deck = shot("close-deck");
    const fs::path tuner = shot("close-tuner");
    const std::string closeBox = "click:" + std::to_string(kCloseBoxX) + "," + std::to_string(kCloseBoxY);
    // The first click comes once a loaded machine has surely built the rack.
    const HostLog log = editor_test::runUiHost({at(1.8, "shot:" + first.string()), at(2.1, "shot:" + still.string()),
                                                at(2.4, closeBox), at(2.6, "move:600,10"), at(3.3, "shot:" + deck.string()),
                                                at(3.5, closeBox), at(3.7, "move:600,10"), at(4.4, "shot:" + tuner.string())},
                                               4.6);
    ASSERT_EQ(log.status, 0);
    const int noise = rackChange(readPng(first), readPng(still));
    ASSERT_GE(noise, 0);
    EXPECT_GT(rackChange(readPng(still), readPng(deck)), noise + 2000) << "the deck went";
    EXPECT_GT(rackChange(readPng(deck), readPng(tuner)), noise + 2000) << "the tuner went";
}

// Right after a panel's close box, with no click anywhere else, the tool
// bar's tool switches act at once: the close box's press leaves no mouse
// capture behind with the panel it took away. Tape 1 brings the deck
// back, then the tuner and the metronome go and come.
TEST_F(ToolBarInHost, ToolSwitchesActRightAfterAPanelsCloseBox)
{
    const std::string closeBox = "click:" + std::to_string(kCloseBoxX) + "," + std::to_string(kCloseBoxY);
    const struct {
        const char* name;
        unsigned id;
    } buttons[] = {{"tape-1", 4}, {"tuner", 5}, {"metro", 37}};
    const fs::path first = shot("after-close-first");
    const fs::path still = shot("after-close-still");
    const fs::path closed = shot("after-close-closed");
    std::vector<std::string> script = {at(1.8, "shot:" + first.string()), at(2.1, "shot:" + still.string()),
                                       at(2.4, closeBox), at(3.1, "shot:" + closed.string())};
    std::vector<fs::path> shots;
    double t = 3.3;
    for (const auto& button : buttons) {
        const Place place = toolBarButton(button.id);
        ASSERT_GT(place.x, 0) << button.name;
        shots.push_back(shot(std::string("after-close-") + button.name));
        script.push_back(at(t, pointer("click", place)));
        script.push_back(at(t + 0.7, "shot:" + shots.back().string()));
        t += 1.0;
    }
    const HostLog log = editor_test::runUiHost(script, t + 0.2);
    ASSERT_EQ(log.status, 0);
    const int noise = rackChange(readPng(first), readPng(still));
    ASSERT_GE(noise, 0);
    Png before = readPng(closed);
    EXPECT_GT(rackChange(readPng(still), before), noise + 2000) << "the close box put the deck away";
    for (size_t i = 0; i < shots.size(); ++i) {
        const Png after = readPng(shots[i]);
        EXPECT_GT(rackChange(before, after), noise + 2000) << buttons[i].name << " acts after the close box";
        before = after;
    }
}

// The window place of a tool bar button's rectangle.
editor_test::SkinRect toolBarButtonRect(unsigned id)
{
    const editor_test::SkinRect button = editor_test::skinRect(kToolBarForm, id);
    const Place centre = toolBarButton(id);
    return {centre.x - button.width() / 2, centre.y - button.height() / 2, centre.x - button.width() / 2 + button.width(),
            centre.y - button.height() / 2 + button.height()};
}

// Inside a host the tool bar's "Show/Hide Left Frame" and "Show/Hide Rack"
// leave every other tool bar button where it was and the editor at its
// size: the host's window never shrinks to a strip.
TEST_F(ToolBarInHost, HidingTheLeftFrameOrTheRackKeepsTheBarsAndTheSize)
{
    const Place leftFrame = toolBarButton(8);
    const Place rack = toolBarButton(11);
    ASSERT_GT(leftFrame.x, 0);
    ASSERT_GT(rack.x, 0);
    const fs::path opened = shot("frame-opened");
    const fs::path noLeftFrame = shot("frame-no-left-frame");
    const fs::path noRack = shot("frame-no-rack");
    const fs::path back = shot("frame-back");
    const HostLog log = editor_test::runUiHost(
        {at(1.2, "shot:" + opened.string()), at(1.5, pointer("click", leftFrame)), at(1.7, "move:600,10"),
         at(2.4, "shot:" + noLeftFrame.string()), at(2.6, pointer("click", rack)), at(2.8, "move:600,10"),
         at(3.5, "shot:" + noRack.string()), at(3.7, pointer("click", rack)), at(3.9, "move:600,10"),
         at(4.6, "shot:" + back.string())},
        4.8);
    ASSERT_EQ(log.status, 0);
    const std::vector<const HostLine*> sizes = log.all("size");
    ASSERT_FALSE(sizes.empty());
    const Png first = readPng(opened);
    ASSERT_GT(first.width, 0);
    const struct {
        const char* what;
        fs::path path;
    } after[] = {{"left frame hidden", noLeftFrame}, {"rack hidden", noRack}, {"rack back", back}};
    for (const auto& a : after) {
        const Png png = readPng(a.path);
        EXPECT_EQ(png.width, first.width) << a.what;
        EXPECT_EQ(png.height, first.height) << a.what;
        if (png.width != first.width || png.height != first.height)
            continue;
        // The buttons whose look no step changes: the preset steps, the
        // panel size switches, clear rack, undo and redo.
        for (unsigned id : {12u, 13u, 3u, 6u, 67u, 15u, 16u}) {
            const editor_test::SkinRect r = toolBarButtonRect(id);
            ASSERT_TRUE(r.valid()) << id;
            EXPECT_EQ(png.area(r.x1, r.y1, r.x2, r.y2), first.area(r.x1, r.y1, r.x2, r.y2))
                << a.what << ": button " << id << " moved";
        }
    }
    // Every size the editor asked of the host is the one it opened with.
    for (const HostLine* size : sizes) {
        EXPECT_EQ(size->port, sizes.front()->port);
        EXPECT_EQ(size->value, sizes.front()->value);
    }
}

// "x2" rebuilds the rack at the double rate; the host records nothing of
// it: no write and no grab.
TEST_F(ToolBarInHost, DoubleRateWritesNoHostControl)
{
    const Place x2 = toolBarButton(61);
    ASSERT_GT(x2.x, 0);
    const HostLog log = editor_test::runUiHost({at(1.0, pointer("click", x2)), at(2.0, pointer("click", x2))}, 3.0);
    ASSERT_EQ(log.status, 0);
    EXPECT_EQ(countKind(log, "write"), 0u);
    EXPECT_EQ(countKind(log, "touch"), 0u);
}

} // namespace ToolBarInHost_test
