// Assignments made in a host under Xvfb: korvane-uihost plays a quiet sine
// while its script learns a MIDI controller from the title bar's master
// knob's control menu and sends that controller into the plug-in, or adds an
// LFO to the rack and connects it to the master (by dropping its connection
// switch on the knob, or through the menu's amount slider). The host's log
// shows the knob's port following the controller and the output level
// following the knob or swinging with the LFO.
#include "editor/PngFile.h"
#include "editor/UiHostRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace AssignInHost_test {

namespace fs = std::filesystem;
using namespace editor_test;

namespace {

// The title bar's master knob and, in its control menu opened by a right
// click there, the "  Learn" entry under "Remote".
constexpr int kKnobX = 442, kKnobY = 12;
constexpr int kKnobLeft = 430, kKnobTop = 0, kKnobRight = 454, kKnobBottom = 24;
constexpr int kLearnX = 471, kLearnY = 42;
constexpr int kClearX = 470, kClearY = 57;
// A learn that makes a pedal of its own is followed by the "New Controller
// detected!" notice at the next user event: its "OK" (the notice centred
// over the editor) ends it.
constexpr int kNoticeOkX = 706, kNoticeOkY = 371;

std::string place(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("assign-in-host-" + name); }

// A copy of a shot kept under the name of the view it shows
// (assign-<view>.png).
void keepAs(const fs::path& path, const std::string& view)
{
    std::error_code missing; // the test's own checks report a missing shot
    fs::copy_file(path, buildFolder() / "screenshots" / ("assign-" + view + ".png"), fs::copy_options::overwrite_existing,
                  missing);
}

Png readShot(const fs::path& path)
{
    Png png;
    readPng(path, png);
    return png;
}

class AssignInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(fs::exists(uiHostProgram()));
    }
};

} // namespace

// Controller 7 sent before anything learned it moves nothing; after "Learn"
// from the master knob's menu, its values drive the knob: the output
// follows the Audio Out law at value/127 and the knob is drawn moved. The
// controller's values come from the host (its MIDI), so the host hears no
// port write of them; the drag after them starts from the learned value and
// is the first write, inside its grab of the master's port.
TEST_F(AssignInHost, ALearnedControllerMovesTheMasterKnobAndItsPort)
{
    const fs::path first = shot("learn-first");
    const fs::path second = shot("learn-second");
    const HostLog log = runUiHost({at(0.6, "midi:B0,07,10"), at(1.0, "rclick:" + place(kKnobX, kKnobY)),
                                   at(1.4, "click:" + place(kLearnX, kLearnY)), at(1.8, "midi:B0,07,40"),
                                   at(2.3, "shot:" + first.string()), at(2.4, "midi:B0,07,10"),
                                   at(2.9, "shot:" + second.string()), at(2.95, "move:600,320"),
                                   at(3.0, "click:" + place(kNoticeOkX, kNoticeOkY)),
                                   at(3.1, "drag:" + place(kKnobX, kKnobY) + ",0,-10")},
                                  4.0);
    ASSERT_EQ(log.status, 0);
    ASSERT_EQ(log.all("midi").size(), 3u);
    const double original = log.level(0.2, 0.6);
    EXPECT_NEAR(log.level(0.9, 1.8), original, 0.1) << "an unlearned controller changes nothing";

    const HostLine* grab = log.first("touch");
    ASSERT_NE(grab, nullptr);
    EXPECT_GT(grab->time, 3.0) << "the drag's grab";
    const HostLine* firstWrite = log.first("write");
    ASSERT_NE(firstWrite, nullptr);
    EXPECT_GT(log.indexOf(firstWrite), log.indexOf(grab)) << "the learned controller's values are not written";

    const auto lawStep = [](double x) { return 20.0 * std::log10(masterGain(x)); };
    // The levels just before the next step, when the master has long settled
    // even on a loaded machine.
    const double half = log.level(2.15, 2.4);
    const double low = log.level(2.85, 3.1);
    EXPECT_NEAR(half - low, lawStep(64.0 / 127.0) - lawStep(16.0 / 127.0), 0.2);
    EXPECT_LT(half, original - 10.0);

    EXPECT_EQ(firstWrite->port, grab->port);
    EXPECT_GT(firstWrite->value, 16.0 / 127.0);
    EXPECT_LT(firstWrite->value, 16.0 / 127.0 + 0.12) << "the drag starts at the learned value";

    const Png a = readShot(first);
    const Png b = readShot(second);
    ASSERT_GT(a.width, kKnobRight);
    ASSERT_GT(b.width, kKnobRight);
    EXPECT_NE(a.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom), b.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom))
        << "the knob is drawn at the controller's value";
}

// "  Clear" from the same menu forgets the learned controller: its next value
// leaves the output where the last learned value put it. Nothing of it is
// written to the host.
TEST_F(AssignInHost, ClearForgetsTheLearnedController)
{
    const std::string knob = "rclick:" + place(kKnobX, kKnobY);
    const HostLog log = runUiHost({at(0.8, knob), at(1.1, "click:" + place(kLearnX, kLearnY)), at(1.4, "midi:B0,07,40"),
                                   at(1.6, "move:600,320"), at(1.7, "click:" + place(kNoticeOkX, kNoticeOkY)),
                                   at(1.8, knob), at(2.1, "click:" + place(kClearX, kClearY)), at(2.5, "midi:B0,07,10")},
                                  3.3);
    ASSERT_EQ(log.status, 0);
    ASSERT_EQ(log.all("midi").size(), 2u);
    EXPECT_TRUE(log.all("write").empty()) << "the controller's values come from the host";
    const double learned = log.level(1.8, 2.5);
    EXPECT_LT(learned, log.level(0.2, 0.8) - 10.0);
    EXPECT_NEAR(log.level(2.7, 3.3), learned, 0.1);
}

namespace {

// The parts list's "Mods" page, its LFO entry, a drop place in the rack
// (on the first tape deck, away from the lower edge where a drag scrolls the
// rack; the LFO lands after the tuner), then the LFO panel's connection
// switch and target button.
constexpr int kPartsX = 79, kPartsY = 37, kModsX = 170, kModsY = 87, kLfoEntryX = 32, kLfoEntryY = 130;
constexpr int kRackDropX = 450, kRackDropY = 210;
constexpr int kSwitchX = 650, kSwitchY = 579;
constexpr int kTargetsX = 650, kTargetsY = 607;
constexpr int kMenuLeft = 660, kMenuTop = 612, kMenuRight = 860, kMenuBottom = 628;

std::string dragTo(int x, int y, int toX, int toY)
{
    return "drag:" + place(x, y) + "," + std::to_string(toX - x) + "," + std::to_string(toY - y);
}

// The spread of the output level over [from, to) seconds, in dB.
double levelSpread(const HostLog& log, double from, double to)
{
    double low = INFINITY, high = -INFINITY;
    for (const HostLine& line : log.lines)
        if (line.kind == "level" && line.time >= from && line.time < to) {
            low = std::min(low, line.value);
            high = std::max(high, line.value);
        }
    return high - low;
}

} // namespace

// An LFO dragged from the parts list into the rack changes nothing until its
// connection switch is dropped on the title bar's master knob: the output
// level then swings, and the knob is drawn moving with the modulation. The
// LFO's target button then opens the modulator menu over the rack.
TEST_F(AssignInHost, AnLfoDroppedOnTheMasterKnobModulatesTheOutput)
{
    const fs::path firstShot = shot("lfo-first");
    const fs::path laterShot = shot("lfo-later");
    const fs::path menuShot = shot("lfo-targets");
    const HostLog log = runUiHost({at(0.8, "click:" + place(kPartsX, kPartsY)), at(1.1, "click:" + place(kModsX, kModsY)),
                                   at(1.4, dragTo(kLfoEntryX, kLfoEntryY, kRackDropX, kRackDropY)),
                                   at(2.4, dragTo(kSwitchX, kSwitchY, kKnobX, kKnobY)),
                                   at(3.4, "shot:" + firstShot.string()), at(3.9, "shot:" + laterShot.string()),
                                   at(4.3, "click:" + place(kTargetsX, kTargetsY)), at(4.8, "shot:" + menuShot.string())},
                                  5.5);
    ASSERT_EQ(log.status, 0);
    // Inserting the panel may dip the output by about a dB as the rack changes.
    EXPECT_LT(levelSpread(log, 0.3, 2.4), 2.0) << "an LFO connected to nothing leaves the output alone";
    EXPECT_GT(levelSpread(log, 2.9, 4.8), 10.0) << "the LFO swings the master";
    EXPECT_TRUE(log.all("write").empty()) << "modulation is no host automation";

    const Png a = readShot(firstShot);
    const Png b = readShot(laterShot);
    ASSERT_GT(a.width, kKnobRight);
    ASSERT_GT(b.width, kKnobRight);
    EXPECT_NE(a.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom), b.area(kKnobLeft, kKnobTop, kKnobRight, kKnobBottom));

    // The menu's row, the master's name and its amount, opens over the rack
    // below the target button.
    const Png menu = readShot(menuShot);
    ASSERT_GT(menu.height, kMenuBottom);
    EXPECT_NE(menu.area(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), b.area(kMenuLeft, kMenuTop, kMenuRight, kMenuBottom));
    keepAs(menuShot, "modulator-menu");
}

// The master knob's "Modifiers" sub-menu lists the rack's LFO at 0 %; a click
// on its row opens the row's in-place editor and a drag of its slider sets
// the amount: the percentage shown changes and the output swings at once.
TEST_F(AssignInHost, TheSubMenusAmountSliderAssignsTheLfo)
{
    constexpr int kModifiersX = 474, kModifiersY = 73, kLfoRowX = 540, kRowY = 88, kHandleX = 686;
    constexpr int kPercentLeft = 718, kPercentRight = 768, kPercentTop = 80, kPercentBottom = 97;
    const fs::path closedShot = shot("amount-zero");
    const fs::path setShot = shot("amount-set");
    const HostLog log = runUiHost({at(0.8, "click:" + place(kPartsX, kPartsY)), at(1.1, "click:" + place(kModsX, kModsY)),
                                   at(1.4, dragTo(kLfoEntryX, kLfoEntryY, kRackDropX, kRackDropY)),
                                   at(2.2, "rclick:" + place(kKnobX, kKnobY)), at(2.5, "click:" + place(kModifiersX, kModifiersY)),
                                   at(2.9, "click:" + place(kLfoRowX, kRowY)), at(3.2, "shot:" + closedShot.string()),
                                   at(3.4, dragTo(kHandleX, kRowY, kHandleX + 25, kRowY)), at(4.0, "shot:" + setShot.string())},
                                  5.4);
    ASSERT_EQ(log.status, 0);
    EXPECT_LT(levelSpread(log, 0.3, 3.4), 2.0) << "a 0 % row connects nothing";
    EXPECT_GT(levelSpread(log, 3.8, 5.4), 10.0) << "the amount set connects the LFO to the master";
    EXPECT_TRUE(log.all("write").empty());

    const Png a = readShot(closedShot);
    const Png b = readShot(setShot);
    ASSERT_GT(a.width, kPercentRight);
    ASSERT_GT(b.width, kPercentRight);
    EXPECT_NE(a.area(kPercentLeft, kPercentTop, kPercentRight, kPercentBottom),
              b.area(kPercentLeft, kPercentTop, kPercentRight, kPercentBottom))
        << "the row shows the amount";    keepAs(setShot, "parameter-menu");
}

}  // namespace AssignInHost_test
