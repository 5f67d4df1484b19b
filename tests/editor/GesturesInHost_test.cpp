// The editor's gestures as the host sees them, under Xvfb: korvane-uihost
// plays a quiet sine through the plug-in while its script double-clicks,
// drags and wheels knobs and closes the editor in the middle of a drag. The
// host's log shows every grab ("touch PORT 1"), release ("touch PORT 0")
// and port write; every release must match one grab.
#include "editor/PngFile.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace GesturesInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::HostLine;
using editor_test::HostLog;

namespace {

// The title bar's master knob.
const std::string kKnob = "442,12";
// Audio In's volume knob at the top of the opening rack, the empty well
// right of the rack's panels, and the first tape deck's title below the knob.
constexpr int kVolumeX = 379, kVolumeY = 134;
constexpr int kWellX = 1000, kWellY = 300;
constexpr int kTitleLeft = 230, kTitleTop = 205, kTitleRight = 500, kTitleBottom = 230;
// Band 1's handle of the Param EQ in the tool state "param-eq".
constexpr int kBandX = 362, kBandY = 609;

// Every release follows a grab of the same port and every grab is released
// before the port is grabbed again and before the log ends.
::testing::AssertionResult balancedTouches(const HostLog& log)
{
    std::map<unsigned, bool> grabbed;
    for (size_t i = 0; i < log.lines.size(); ++i) {
        const HostLine& line = log.lines[i];
        if (line.kind != "touch")
            continue;
        const bool grab = line.value != 0.0;
        if (grabbed[line.port] == grab)
            return ::testing::AssertionFailure() << "line " << i << ": touch " << line.port << " " << grab
                                                 << (grab ? " while grabbed" : " without a grab");
        grabbed[line.port] = grab;
    }
    for (const auto& port : grabbed)
        if (port.second)
            return ::testing::AssertionFailure() << "port " << port.first << " is still grabbed at the end";
    return ::testing::AssertionSuccess();
}

// The write lines between two lines of the log.
size_t writesBetween(const HostLog& log, const HostLine* from, const HostLine* to)
{
    size_t n = 0;
    for (size_t i = log.indexOf(from); i < log.indexOf(to); ++i)
        n += log.lines[i].kind == "write" ? 1 : 0;
    return n;
}

class GesturesInHost : public editor_test::UiHostTest {};

} // namespace

// A double click on the master knob is two gestures, each grabbed and
// released once; a press right after a drag (0.36 s after the drag's press,
// where it began: a double click to the window layer) grabs and drags the
// knob at once.
TEST_F(GesturesInHost, DoubleClicksAndSecondPressesKeepTouchesBalanced)
{
    const HostLog log = editor_test::runUiHost(
        {at(1.0, "dclick:" + kKnob), at(2.0, "drag:" + kKnob + ",0,3"), at(2.36, "drag:" + kKnob + ",0,40")}, 3.4);
    ASSERT_EQ(log.status, 0);
    EXPECT_TRUE(balancedTouches(log));
    const std::vector<const HostLine*> touches = log.all("touch");
    ASSERT_EQ(touches.size(), 8u) << "double click: two gestures; each drag: one";
    EXPECT_GE(writesBetween(log, touches[6], touches[7]), 2u) << "the second press drags the knob";
}

// The wheel over a knob turns the knob and leaves the rack where it is;
// over the empty well it scrolls the rack.
TEST_F(GesturesInHost, TheWheelTurnsAKnobAndScrollsTheRackElsewhere)
{
    const struct {
        const char* name;
        int x, y;
        bool knobTurns, rackScrolls;
    } cases[] = {{"knob", kVolumeX, kVolumeY, true, false}, {"well", kWellX, kWellY, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(buildFolder() / "screenshots");
        const fs::path before = buildFolder() / "screenshots" / ("gestures-in-host-wheel-" + std::string(c.name) + "-before.png");
        const fs::path after = buildFolder() / "screenshots" / ("gestures-in-host-wheel-" + std::string(c.name) + ".png");
        fs::remove(before);
        fs::remove(after);
        const std::string wheel = "wheel:" + std::to_string(c.x) + "," + std::to_string(c.y) + ",-3";
        const HostLog log = editor_test::runUiHost(
            {at(1.2, "move:" + std::to_string(c.x) + "," + std::to_string(c.y)), at(1.5, "shot:" + before.string()),
             at(1.7, wheel), at(2.5, "shot:" + after.string())},
            2.7);
        ASSERT_EQ(log.status, 0);
        editor_test::Png a, b;
        ASSERT_TRUE(editor_test::readPng(before, a));
        ASSERT_TRUE(editor_test::readPng(after, b));
        ASSERT_GT(a.width, kTitleRight);
        const bool knobChanged = a.area(kVolumeX - 12, kVolumeY - 12, kVolumeX + 12, kVolumeY + 12) !=
                                 b.area(kVolumeX - 12, kVolumeY - 12, kVolumeX + 12, kVolumeY + 12);
        const bool titleMoved = a.area(kTitleLeft, kTitleTop, kTitleRight, kTitleBottom) !=
                                b.area(kTitleLeft, kTitleTop, kTitleRight, kTitleBottom);
        EXPECT_EQ(titleMoved, c.rackScrolls);
        if (!c.rackScrolls) {
            EXPECT_EQ(knobChanged, c.knobTurns);
        }
    }
}

// Six slow wheel detents over a knob (0.5 s apart: the knob's value hint
// shows under the pointer after the first second) each turn it: one grab,
// six writes, one release. The screenshot with the hint up is kept as
// <build>/screenshots/gestures-in-host-slow-wheel.png.
TEST_F(GesturesInHost, EverySlowWheelDetentTurnsTheKnobInsideOneGesture)
{
    fs::create_directories(buildFolder() / "screenshots");
    const fs::path shot = buildFolder() / "screenshots" / "gestures-in-host-slow-wheel.png";
    fs::remove(shot);
    const std::string knob = std::to_string(kVolumeX) + "," + std::to_string(kVolumeY);
    const HostLog log = editor_test::runUiHost(
        {at(1.0, "move:" + knob), at(1.2, "wheel:" + knob + ",-6,0.5"), at(3.55, "shot:" + shot.string())}, 5.0);
    ASSERT_EQ(log.status, 0);
    EXPECT_TRUE(balancedTouches(log));
    const std::vector<const HostLine*> touches = log.all("touch");
    ASSERT_EQ(touches.size(), 2u) << "one grab and one release for the whole turn";
    const std::vector<const HostLine*> writes = log.all("write");
    ASSERT_EQ(writes.size(), 6u) << "every detent writes";
    EXPECT_EQ(writesBetween(log, touches[0], touches[1]), 6u) << "the writes lie inside the grab";
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_LT(writes[i]->value, writes[i - 1]->value) << "each detent turns the knob down";
    for (const HostLine* write : writes)
        EXPECT_EQ(write->port, touches[0]->port);
    EXPECT_TRUE(fs::exists(shot));
}

// A knob tells its value: under the resting mouse after the tooltip delay,
// and at once when it is pressed, following the drag; the hint lies below
// the pointer (20 pixels down, its left edge at the pointer) and goes with
// the release. The screenshots are kept as
// <build>/screenshots/gestures-in-host-value-hint-*.png.
TEST_F(GesturesInHost, AKnobShowsItsValueUnderTheMouseAndWhileDragged)
{
    const auto path = [](const std::string& name) {
        fs::create_directories(buildFolder() / "screenshots");
        const fs::path p = buildFolder() / "screenshots" / ("gestures-in-host-value-hint-" + name + ".png");
        fs::remove(p);
        return p;
    };
    const fs::path base = path("none"), hover = path("hover"), held = path("drag"), after = path("released");
    const auto place = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    const std::string well = place(kWellX, kWellY), knob = place(kVolumeX, kVolumeY);
    const int dragY = kVolumeY - 12;
    // The press comes 0.4 s after the mouse arrives, well inside the
    // tooltip delay: only the press can show the hint in the drag's shot.
    const HostLog log = editor_test::runUiHost(
        {at(1.0, "move:" + well), at(1.4, "shot:" + base.string()), at(1.6, "move:" + knob),
         at(3.2, "shot:" + hover.string()), at(3.4, "move:" + well), at(3.8, "move:" + knob),
         at(4.2, "press:" + knob), at(4.4, "move:" + place(kVolumeX, kVolumeY - 6)),
         at(4.5, "move:" + place(kVolumeX, dragY)), at(4.75, "shot:" + held.string()),
         at(4.9, "release:" + place(kVolumeX, dragY)), at(5.4, "shot:" + after.string())},
        5.6);
    ASSERT_EQ(log.status, 0);
    EXPECT_TRUE(balancedTouches(log));
    editor_test::Png none, resting, dragging, released;
    ASSERT_TRUE(editor_test::readPng(base, none));
    ASSERT_TRUE(editor_test::readPng(hover, resting));
    ASSERT_TRUE(editor_test::readPng(held, dragging));
    ASSERT_TRUE(editor_test::readPng(after, released));
    // The hint's first text line, right of the knob's own pixels.
    const auto hintArea = [](const editor_test::Png& png, int mouseY) {
        return png.area(kVolumeX + 24, mouseY + 22, kVolumeX + 90, mouseY + 34);
    };
    const auto differs = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    EXPECT_GT(differs(hintArea(resting, kVolumeY), hintArea(none, kVolumeY)), 100u) << "no hint on hover";
    EXPECT_GT(differs(hintArea(dragging, dragY), hintArea(none, dragY)), 100u) << "no hint while dragging";
    EXPECT_LT(differs(hintArea(released, dragY), hintArea(none, dragY)), 10u) << "the hint stays after the release";
}

// A band of the Param EQ held down when the editor closes, or when a
// program change loads another preset (the band's parameters leave their
// slots): both of the band's parameters are released at once, before the
// editor goes or the mouse is let go, and the later mouse release sends
// nothing more (four touch lines in all).
TEST_F(GesturesInHost, AGrabIsReleasedWhenTheEditorClosesOrItsSlotGoes)
{
    const fs::path state =
        editor_test::toolStateTtl(buildFolder() / "tools" / "tool-states" / "korvane-tool-state", "param-eq");
    ASSERT_FALSE(state.empty());
    const std::string band = std::to_string(kBandX) + "," + std::to_string(kBandY);
    const std::vector<std::string> drag = {
        at(1.0, "press:" + band), at(1.3, "move:" + std::to_string(kBandX + 15) + "," + std::to_string(kBandY - 15)),
        at(1.5, "move:" + std::to_string(kBandX + 30) + "," + std::to_string(kBandY - 30))};
    const struct {
        const char* name;
        std::vector<std::string> more;
    } cases[] = {{"editor closed", {}}, {"preset loaded", {at(1.7, "midi:C0,01"), at(2.4, "release:" + band)}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> script = drag;
        script.insert(script.end(), c.more.begin(), c.more.end());
        const HostLog log = editor_test::runUiHost(script, 2.8, "--state '" + state.string() + "'");
        ASSERT_EQ(log.status, 0);
        const std::vector<const HostLine*> touches = log.all("touch");
        ASSERT_EQ(touches.size(), 4u) << "the band's frequency and gain, each grabbed and released";
        EXPECT_TRUE(balancedTouches(log));
        // "editor open …" comes first, "editor closed …" last.
        const std::vector<const HostLine*> closing = log.all("editor");
        ASSERT_EQ(closing.size(), 2u);
        EXPECT_LT(log.indexOf(touches[3]), log.indexOf(closing.back())) << "released before the editor went";
    }
}

} // namespace GesturesInHost_test
