// The rack view and the component box in a host under Xvfb: korvane-uihost
// plays a quiet sine through the plug-in while its script opens the
// component box, double-clicks an amplifier's icon, drags a pedal from the
// box into the rack and undoes and redoes each gesture through the tool
// bar. The output level, the rack's pictures and a render of the state the
// host saves show what the user hears and sees after each step.
#include "editor/PngFile.h"
#include "editor/RenderedLevel.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace RackInHost_test {

namespace fs = std::filesystem;
using editor_test::Png;

namespace rack_in_host {

using editor_test::buildFolder;

// Places in the editor's window (1200 x 640 on the test server): the left frame's "Parts"
// button, the box's "Drive" tab, the first two icons of the box's column
// (the amplifier tab's first amplifier, the drive tab's first pedal), the
// tool bar's Undo and Redo buttons, and the rack's band below the tuner
// where the inserted components appear.
constexpr const char* kParts = "79,37";
constexpr const char* kDriveTab = "74,65";
constexpr const char* kFirstAmp = "32,182";
constexpr const char* kUndo = "991,41";
constexpr const char* kRedo = "1034,41";
// The first pedal dragged onto the upper half of the amplifier's frame
// (its top at y 540): it lands before the amplifier.
constexpr const char* kPedalOntoAmp = "32,130,300,440";
constexpr int kRackLeft = 222, kRackTop = 540, kRackRight = 700, kRackBottom = 620;
// After the box's insert has scrolled the rack to the amplifier (its frame
// at y 258) and the pedal dropped on it sits at y 258, the amplifier's frame
// below it (378..498): its panel dragged by a bare spot onto the pedal's
// upper half, and onto the component box.
constexpr const char* kPedalOntoScrolledAmp = "32,130,300,150";
constexpr const char* kAmpPanelOntoPedal = "600,420,0,-140";
constexpr const char* kAmpPanelOntoBox = "600,420,-500,0";
constexpr int kMovedTop = 258, kMovedBottom = 500;

using editor_test::quietSineWav;

editor_test::HostLog runHost(const std::vector<std::string>& script, double seconds, const fs::path& saveState)
{
    return editor_test::runUiHost(script, seconds, "--save-state " + saveState.string());
}

using editor_test::renderedLevel;

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("rack-in-host-" + name); }

std::string at(double time, const std::string& action) { return std::to_string(time) + ":" + action; }

std::vector<uint32_t> rackBand(const fs::path& path, int top = kRackTop, int bottom = kRackBottom)
{
    Png png;
    editor_test::readPng(path, png);
    if (png.width <= kRackRight || png.height <= bottom)
        return {};
    return png.area(kRackLeft, top, kRackRight, bottom);
}

class RackInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        ASSERT_TRUE(fs::exists(buildFolder() / "tools" / "korvane-uihost" / "korvane-uihost"));
        ASSERT_TRUE(fs::exists(buildFolder() / "tools" / "render" / "korvane-render"));
    }
};

} // namespace rack_in_host

using namespace rack_in_host;

// A double click on an amplifier's icon inserts the amplifier and its
// cabinet head (louder output, new frames in the rack) and scrolls the rack
// to them; the scroll is no step of its own: the first Undo takes both
// components away in one step, and Redo brings them back. A pedal dragged
// from the box onto the amplifier's frame lands before it (the output
// changes again); Undo takes the pedal away. The state the host saves at
// the end renders with the amplifier.
TEST_F(RackInHost, BoxInsertsAndPedalDropFollowTheUndoSteps)
{
    const fs::path state = fs::temp_directory_path() / "rack-in-host-state.ttl";
    fs::remove(state);
    const fs::path box = shot("box"), amp = shot("amp"), undone = shot("amp-undone"), redone = shot("amp-redone"),
                   pedal = shot("pedal"), pedalUndone = shot("pedal-undone");
    const std::string undo = std::string("click:") + kUndo;
    const editor_test::HostLog levels =
        runHost({at(0.2, std::string("click:") + kParts), at(0.5, "shot:" + box.string()),
                 at(0.6, std::string("dclick:") + kFirstAmp), at(1.3, "shot:" + amp.string()), at(1.4, undo),
                 at(1.9, "shot:" + undone.string()), at(2.0, std::string("click:") + kRedo),
                 at(2.5, "shot:" + redone.string()), at(2.6, std::string("click:") + kDriveTab),
                 at(2.8, std::string("drag:") + kPedalOntoAmp), at(3.8, "shot:" + pedal.string()), at(3.9, undo),
                 at(4.5, "shot:" + pedalUndone.string())},
                4.7, state);
    ASSERT_EQ(levels.status, 0);
    const double dry = levels.level(0.2, 0.6);
    const double withAmp = levels.level(1.0, 1.4);
    EXPECT_GT(std::abs(withAmp - dry), 3.0) << "the inserted amplifier is heard";
    EXPECT_NEAR(levels.level(1.7, 2.0), dry, 0.5) << "the first Undo takes the amplifier and its cabinet head away";
    EXPECT_NEAR(levels.level(2.3, 2.8), withAmp, 0.5) << "Redo brings them back";
    const double withPedal = levels.level(3.4, 3.9);
    EXPECT_GT(std::abs(withPedal - withAmp), 3.0) << "the dropped pedal is heard";
    EXPECT_NEAR(levels.level(4.3, 4.7), withAmp, 0.5) << "Undo takes the pedal away";

    const std::vector<uint32_t> boxBand = rackBand(box), redoneBand = rackBand(redone);
    ASSERT_FALSE(boxBand.empty());
    EXPECT_NE(rackBand(amp), boxBand) << "the amplifier's frames are in the rack";
    // The view stays where the insertion scrolled it (no step of its own).
    EXPECT_NE(rackBand(undone), rackBand(amp)) << "the amplifier's frames left the rack";
    EXPECT_NE(redoneBand, boxBand);
    EXPECT_NE(rackBand(pedal), redoneBand) << "the pedal's frame is in the rack";
    EXPECT_EQ(rackBand(pedalUndone), redoneBand);

    ASSERT_TRUE(fs::exists(state));
    const double renderedDry = renderedLevel({});
    const double renderedAmp = renderedLevel(state);
    ASSERT_FALSE(std::isnan(renderedDry));
    ASSERT_FALSE(std::isnan(renderedAmp));
    EXPECT_NEAR(renderedDry, dry, 1.0) << "the default state renders as the host played it";
    EXPECT_NEAR(renderedAmp, withAmp, 1.0) << "the saved state renders with the amplifier";
    fs::remove(state);
}

// With a pedal before the amplifier, the amplifier's panel dragged onto the
// pedal moves it before the pedal, and Undo puts it back; the panel dropped
// on the component box removes the amplifier (the output changes), and
// Undo brings it back.
TEST_F(RackInHost, MovingAPanelAndDroppingItOnTheBoxFollowTheUndoSteps)
{
    const fs::path state = fs::temp_directory_path() / "rack-in-host-moved-state.ttl";
    const fs::path before = shot("move-before"), moved = shot("moved"), moveUndone = shot("move-undone"),
                   removed = shot("removed"), removeUndone = shot("remove-undone");
    const std::string undo = std::string("click:") + kUndo;
    const editor_test::HostLog levels =
        runHost({at(0.2, std::string("click:") + kParts), at(0.5, std::string("dclick:") + kFirstAmp),
                 at(1.1, std::string("click:") + kDriveTab), at(1.3, std::string("drag:") + kPedalOntoScrolledAmp),
                 at(2.2, "shot:" + before.string()), at(2.3, std::string("drag:") + kAmpPanelOntoPedal),
                 at(3.2, "shot:" + moved.string()), at(3.3, undo), at(3.8, "shot:" + moveUndone.string()),
                 at(3.9, std::string("drag:") + kAmpPanelOntoBox), at(4.8, "shot:" + removed.string()), at(4.9, undo),
                 at(5.5, "shot:" + removeUndone.string())},
                5.7, state);
    ASSERT_EQ(levels.status, 0);
    const double withPedal = levels.level(1.9, 2.3);
    EXPECT_GT(std::abs(withPedal - levels.level(0.2, 0.5)), 3.0);
    EXPECT_GT(std::abs(levels.level(4.4, 4.9) - withPedal), 3.0) << "the amplifier dropped on the box is gone";
    EXPECT_NEAR(levels.level(5.3, 5.7), withPedal, 0.5) << "Undo brings it back";

    const auto band = [](const fs::path& path) { return rackBand(path, kMovedTop, kMovedBottom); };
    const std::vector<uint32_t> start = band(before);
    ASSERT_FALSE(start.empty());
    EXPECT_NE(band(moved), start) << "the amplifier's frame moved before the pedal";
    EXPECT_EQ(band(moveUndone), start);
    EXPECT_NE(band(removed), start) << "the amplifier's frame left the rack";
    EXPECT_EQ(band(removeUndone), start);
    fs::remove(state);
}

}  // namespace RackInHost_test
