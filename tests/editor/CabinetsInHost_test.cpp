// The cabinet panel in a host under Xvfb: korvane-uihost plays a quiet sine
// while its script inserts an amplifier with its cabinet head from the
// component box, picks a cabinet from the cabinet names menu, steps to the
// next cabinet, adds a second cabinet and saves the state. The host's log
// shows each pick as a write of the cabinet's automated value, the saved
// state holds the last one, and the screenshots kept show the rack after
// each step.
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace CabinetsInHost_test {

namespace fs = std::filesystem;
using editor_test::Png;

namespace cabinets_in_host {

using editor_test::at;
using editor_test::buildFolder;

// Places in the editor's window (1200 x 640 on the test server): the left
// frame's "Parts" button and the amplifier tab's first icon (an amplifier,
// which brings its cabinet head); the box's insert scrolls the rack so that
// the amplifier's frame starts at y 258, the head's below it and the
// cabinet's below the head.
constexpr const char* kParts = "79,37";
constexpr const char* kFirstAmp = "32,182";
// The cabinet's panel starts at (222, 423): its cabinet names menu, the
// menu's entry "4x12 UK 80s" (the thirteenth, 15 px apart from y 251), the
// next-cabinet button, the cabinet picture and the "Distance" knob. The add
// button (control 10) and the header's switches, on/off (15) at its left
// end and delete (9) at its right, are found on the built skin's form of
// the last cabinet of a run (60).
constexpr const char* kCabinetNames = "310,545";
constexpr const char* kUK80s = "290,431";
constexpr const char* kNextCabinet = "394,530";
constexpr int kCabinetLeft = 222, kCabinetTop = 423;
constexpr unsigned kLastCabinetForm = 60, kAddControl = 10, kOnOffSwitch = 15, kDeleteSwitch = 9;
// The box's "Drive" tab and its first pedal, dropped onto the upper half of
// the amplifier's frame (from y 228): the pedal takes the amplifier's place,
// the amplifier's frame moves down to 348 and the head's header row (its
// preset name, menu, on/off and view buttons) to y 467. The amplifier's
// panel dragged by a bare spot onto the pedal's upper half; the tool bar's
// Undo. Following the amplifier up, the head's header lies at y 347.
constexpr const char* kDriveTab = "74,65";
constexpr const char* kPedalOntoAmp = "32,130,300,150";
constexpr const char* kAmpPanelOntoPedal = "600,420,0,-140";
constexpr const char* kUndo = "991,41";
constexpr int kHeadHeaderLeft = 430, kHeadHeaderRight = 700, kHeadHeaderHeight = 14;
constexpr int kHeadHeaderBefore = 467, kHeadHeaderMoved = 347;
constexpr int kPictureLeft = 235, kPictureTop = 460, kPictureRight = 331, kPictureBottom = 532;
constexpr int kDistanceLeft = 630, kDistanceTop = 562, kDistanceRight = 674, kDistanceBottom = 606;

// The add button's centre in the window.
std::string addCabinet()
{
    const editor_test::SkinRect r = editor_test::skinRect(kLastCabinetForm, kAddControl);
    return std::to_string(kCabinetLeft + r.centreX()) + "," + std::to_string(kCabinetTop + r.centreY());
}

// The header's row from the on/off switch to delete, in the window.
editor_test::SkinRect headerSwitches()
{
    const editor_test::SkinRect on = editor_test::skinRect(kLastCabinetForm, kOnOffSwitch);
    const editor_test::SkinRect del = editor_test::skinRect(kLastCabinetForm, kDeleteSwitch);
    return {kCabinetLeft + on.x1, kCabinetTop + std::min(on.y1, del.y1), kCabinetLeft + del.x2,
            kCabinetTop + std::max(on.y2, del.y2)};
}

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("cabinets-in-host-" + name); }

// How many ports of a saved Turtle state hold the value.
int portsWithValue(const std::string& turtle, double value)
{
    int count = 0;
    for (size_t at = turtle.find("pset:value"); at != std::string::npos; at = turtle.find("pset:value", at + 1))
        count += std::abs(std::strtod(turtle.c_str() + at + 10, nullptr) - value) < 1e-4 ? 1 : 0;
    return count;
}

class CabinetsInHost : public editor_test::UiHostTest {};

} // namespace cabinets_in_host

using namespace cabinets_in_host;

// A cabinet picked from the names menu and the next one by the step
// button are written to the host as the cabinet's automated value (12 and
// 13 of 25) and the saved state holds the last; once a second cabinet is
// added below it, the first cabinet's panel shows its delete and on/off
// switches and its "Distance" knob.
TEST_F(CabinetsInHost, PickingSteppingAndAddingACabinet)
{
    const fs::path state = fs::temp_directory_path() / "cabinets-in-host-state.ttl";
    fs::remove(state);
    const fs::path inserted = shot("inserted"), menu = shot("menu"), picked = shot("picked"), stepped = shot("stepped"),
                   added = shot("added");
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(0.2, std::string("click:") + kParts), at(0.6, std::string("dclick:") + kFirstAmp),
                 at(1.4, "shot:" + inserted.string()), at(1.5, std::string("click:") + kCabinetNames),
                 at(1.8, "shot:" + menu.string()), at(1.9, std::string("click:") + kUK80s),
                 at(2.3, "shot:" + picked.string()), at(2.5, std::string("click:") + kNextCabinet),
                 at(2.9, "shot:" + stepped.string()), at(3.1, "click:" + addCabinet()),
                 at(3.6, "shot:" + added.string())},
        3.9, "--save-state " + state.string());
    ASSERT_EQ(log.status, 0);

    const std::vector<const editor_test::HostLine*> writes = log.all("write");
    ASSERT_EQ(writes.size(), 2u) << "the pick and the step, nothing else";
    EXPECT_NEAR(writes[0]->value, 12.0 / 25.0, 1e-4) << "4x12 UK 80s from the menu";
    EXPECT_NEAR(writes[1]->value, 13.0 / 25.0, 1e-4) << "the next cabinet";
    EXPECT_EQ(writes[0]->port, writes[1]->port);

    std::ifstream in(state);
    const std::string turtle((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GE(portsWithValue(turtle, 13.0 / 25.0), 1) << "the saved state holds the last cabinet";
    EXPECT_EQ(portsWithValue(turtle, 12.0 / 25.0), 0);

    // The cabinet picture follows the step.
    Png pickedPng, before, after;
    ASSERT_TRUE(editor_test::readPng(picked, pickedPng));
    ASSERT_TRUE(editor_test::readPng(stepped, before));
    ASSERT_TRUE(editor_test::readPng(added, after));
    EXPECT_NE(pickedPng.area(kPictureLeft, kPictureTop, kPictureRight, kPictureBottom),
              before.area(kPictureLeft, kPictureTop, kPictureRight, kPictureBottom));
    // The first cabinet is no longer alone: its header gains its switches.
    const editor_test::SkinRect header = headerSwitches();
    ASSERT_TRUE(header.valid());
    EXPECT_NE(before.area(header.x1, header.y1, header.x2, header.y2),
              after.area(header.x1, header.y1, header.x2, header.y2));
    EXPECT_NE(before.area(kDistanceLeft, kDistanceTop, kDistanceRight, kDistanceBottom),
              after.area(kDistanceLeft, kDistanceTop, kDistanceRight, kDistanceBottom));
    fs::remove(state);
}

// An amplifier inserted from the box (its cabinet head right behind it), a
// pedal dropped onto the amplifier's upper half (pedal, amplifier, head),
// then the amplifier's panel dragged by a bare spot onto the pedal: the
// head comes along, so the head's header now lies right below the
// amplifier, where the pedal's was; Undo puts all three back.
TEST_F(CabinetsInHost, ADraggedAmplifierTakesItsCabinetHeadAlong)
{
    const fs::path before = shot("amp-drag-before"), moved = shot("amp-drag-moved"), undone = shot("amp-drag-undone");
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(0.2, std::string("click:") + kParts), at(0.5, std::string("dclick:") + kFirstAmp),
         at(1.1, std::string("click:") + kDriveTab), at(1.3, std::string("drag:") + kPedalOntoAmp),
         at(2.2, "shot:" + before.string()), at(2.3, std::string("drag:") + kAmpPanelOntoPedal),
         at(3.2, "shot:" + moved.string()), at(3.4, std::string("click:") + kUndo),
         at(3.9, "shot:" + undone.string())},
        4.2);
    ASSERT_EQ(log.status, 0);
    Png a, b, c;
    ASSERT_TRUE(editor_test::readPng(before, a));
    ASSERT_TRUE(editor_test::readPng(moved, b));
    ASSERT_TRUE(editor_test::readPng(undone, c));
    ASSERT_GE(a.height, kHeadHeaderBefore + kHeadHeaderHeight);
    const auto header = [](const Png& png, int top) {
        return png.area(kHeadHeaderLeft, top, kHeadHeaderRight, top + kHeadHeaderHeight);
    };
    EXPECT_NE(header(a, kHeadHeaderMoved), header(a, kHeadHeaderBefore)) << "the pedal's header differs from the head's";
    EXPECT_EQ(header(b, kHeadHeaderMoved), header(a, kHeadHeaderBefore)) << "the head stayed behind the pedal";
    EXPECT_EQ(header(c, kHeadHeaderBefore), header(a, kHeadHeaderBefore));
    EXPECT_EQ(header(c, kHeadHeaderMoved), header(a, kHeadHeaderMoved));
}

}  // namespace CabinetsInHost_test
