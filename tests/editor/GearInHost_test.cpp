// The amplifier and routing panels in a host under Xvfb: korvane-uihost
// plays a quiet sine through the plug-in while its script inserts an
// amplifier with its cabinet head from the component box, switches the
// amplifier's panel through its views with the panels' own switches and
// turns a knob; the output level, the host's port writes and a render of
// the state the host saves show what the user hears. A state with a
// CrossOver nested in a Split shows the two depths' colours, and the
// CrossOver's B and Mix panels drag the whole CrossOver out of the Split. The
// screenshots stay in <build>/screenshots/ for a person to look at.
#include "editor/PngFile.h"
#include "editor/RenderedLevel.h"
#include "editor/SkinRect.h"
#include "editor/UiHostRun.h"
#include "uia/XvfbServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace GearInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::Png;

namespace {

// The editor's window (1200 x 640 on the test server): the left frame's
// "Parts" button and the component box's first icon (the first amplifier,
// the Videdavu). The box inserts it with its cabinet head and scrolls the
// rack so that the amplifier's panel starts here, in every view.
constexpr const char* kParts = "79,37";
constexpr const char* kFirstAmp = "32,182";
constexpr int kPanelLeft = 222, kPanelTop = 226, kPanelRight = 702;
// The Videdavu's panel forms.
constexpr unsigned kSmallForm = 399, kMidForm = 398, kBigForm = 393;
constexpr int kMidHeight = 120;
// Somewhere the pointer rests between gestures, off every panel (a value
// hint stays over a knob while the pointer does).
constexpr const char* kRest = "move:900,420";
// The label colours of a Split at depth 1 and of a structure nested in it
// (depth 2), as 0xRRGGBB.
constexpr uint32_t kDepth1 = 0x32874Eu, kDepth2 = 0x8C707Au;
// The rack's scroll bar, below its thumb: one page down.
constexpr const char* kRackPageDown = "1169,560";

struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool valid() const { return x2 > x1 && y2 > y1; }
    // The centre in the window, the panel's top left at kPanelLeft, kPanelTop.
    std::string centre() const
    {
        return std::to_string(kPanelLeft + (x1 + x2) / 2) + "," + std::to_string(kPanelTop + (y1 + y2) / 2);
    }
};

// The control's rectangle on the built skin's form: the test follows the
// skin wherever it places the control.
Rect controlRect(unsigned form, unsigned control)
{
    const editor_test::SkinRect r = editor_test::skinRect(form, control);
    return Rect{r.x1, r.y1, r.x2, r.y2};
}

fs::path shot(const std::string& name) { return editor_test::freshScreenshot("gear-in-host-" + name); }

// The panel's face below its header row, down to the given height: the
// header's switches may keep a hover look from the click that opened the
// view.
std::vector<uint32_t> panelBand(const fs::path& path, int height)
{
    constexpr int kHeaderHeight = 22;
    Png png;
    if (!editor_test::readPng(path, png) || png.width < kPanelRight || png.height < kPanelTop + height)
        return {};
    return png.area(kPanelLeft, kPanelTop + kHeaderHeight, kPanelRight, kPanelTop + height);
}

// The rows of the picture holding more than 40 pixels of the colour.
std::vector<int> rowsOf(const fs::path& path, uint32_t colour)
{
    Png png;
    std::vector<int> rows;
    if (!editor_test::readPng(path, png))
        return rows;
    for (int y = 0; y < png.height; ++y) {
        int count = 0;
        for (int x = 0; x < png.width; ++x)
            count += png.at(x, y) == colour ? 1 : 0;
        if (count > 40)
            rows.push_back(y);
    }
    return rows;
}

// The bands of rows of rowsOf: each run of consecutive rows as its first
// and last row.
std::vector<std::pair<int, int>> bandsOf(const std::vector<int>& rows)
{
    std::vector<std::pair<int, int>> bands;
    for (int y : rows) {
        if (bands.empty() || y != bands.back().second + 1)
            bands.push_back({y, y});
        else
            bands.back().second = y;
    }
    return bands;
}

class GearInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
        for (const char* tool : {"korvane-uihost/korvane-uihost", "render/korvane-render",
                                 "tool-panels/korvane-tool-panels", "gear-states/korvane-gear-state"})
            ASSERT_TRUE(fs::exists(buildFolder() / "tools" / tool)) << tool;
    }
};

} // namespace

// The amplifier inserted from the box (with its cabinet head) is heard; its
// mid panel's switch opens the big view, the big panel's the mid view, the
// mid panel's the small view and the small panel's control 3 the mid view
// again, each drawn in its own size, none of it changing the sound. Its
// bright volume knob dragged up is heard louder, the host sees the port
// written up to the top, and the state it saves renders as loud.
TEST_F(GearInHost, AnAmplifiersViewsSwitchAndATurnedKnobIsHeard)
{
    const Rect toBig = controlRect(kMidForm, 31), toMid = controlRect(kBigForm, 42),
               toSmall = controlRect(kMidForm, 42), smallToMid = controlRect(kSmallForm, 3),
               bright = controlRect(kMidForm, 79);
    for (const Rect& r : {toBig, toMid, toSmall, smallToMid, bright})
        ASSERT_TRUE(r.valid());
    const fs::path state = fs::temp_directory_path() / "gear-in-host-amp.ttl";
    fs::remove(state);
    const fs::path mid = shot("amp-mid"), big = shot("amp-big"), midAgain = shot("amp-mid-again"),
                   small = shot("amp-small"), fromSmall = shot("amp-mid-from-small"), turned = shot("amp-turned");
    const std::string knob = bright.centre();
    const editor_test::HostLog log = editor_test::runUiHost(
        {at(0.2, std::string("click:") + kParts), at(0.6, std::string("dclick:") + kFirstAmp),
         at(1.3, kRest), at(1.4, "shot:" + mid.string()), at(1.5, "click:" + toBig.centre()), at(2.2, kRest),
         at(2.3, "shot:" + big.string()), at(2.4, "click:" + toMid.centre()), at(3.1, kRest),
         at(3.2, "shot:" + midAgain.string()), at(3.3, "click:" + toSmall.centre()), at(4.0, kRest),
         at(4.1, "shot:" + small.string()), at(4.2, "click:" + smallToMid.centre()), at(4.9, kRest),
         at(5.0, "shot:" + fromSmall.string()), at(5.1, "drag:" + knob + ",0,-80"), at(5.7, kRest),
         at(5.9, "shot:" + turned.string())},
        6.6, "--save-state " + state.string());
    ASSERT_EQ(log.status, 0);

    const double dry = log.level(0.2, 0.6);
    const double amp = log.level(1.0, 1.5);
    EXPECT_GT(std::abs(amp - dry), 3.0) << "the inserted amplifier is heard";
    EXPECT_NEAR(log.level(4.4, 5.1), amp, 0.5) << "switching views leaves the sound alone";
    const double louder = log.level(5.8, 6.6);
    EXPECT_GT(louder - amp, 3.0) << "the bright volume turned up is heard";

    // The knob's port, touched, written on the way up to the top, released.
    const editor_test::HostLine* touch = log.first("touch");
    ASSERT_NE(touch, nullptr);
    EXPECT_EQ(touch->value, 1.0);
    const std::vector<const editor_test::HostLine*> writes = log.all("write");
    ASSERT_FALSE(writes.empty());
    double last = 0.0;
    for (const editor_test::HostLine* write : writes) {
        EXPECT_EQ(write->port, touch->port);
        EXPECT_GE(write->value, last);
        last = write->value;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);

    // Each view draws its own panel; the mid panel (120 pixels high) is the
    // same each time until the knob turns.
    const std::vector<uint32_t> midBand = panelBand(mid, kMidHeight);
    ASSERT_FALSE(midBand.empty());
    EXPECT_NE(panelBand(big, kMidHeight), midBand);
    EXPECT_EQ(panelBand(midAgain, kMidHeight), midBand);
    EXPECT_NE(panelBand(small, kMidHeight), midBand);
    EXPECT_EQ(panelBand(fromSmall, kMidHeight), midBand);
    EXPECT_NE(panelBand(turned, kMidHeight), midBand);

    ASSERT_TRUE(fs::exists(state));
    const double rendered = editor_test::renderedLevel(state);
    ASSERT_FALSE(std::isnan(rendered));
    EXPECT_NEAR(rendered, louder, 1.0) << "the saved state renders with the knob turned";
    fs::remove(state);
}

// A CrossOver inside a Split: the Split's parts show the first depth's
// colour, the CrossOver's the second, the CrossOver's bands between the
// Split's A above them and its B and Mix below them (the rack paged down).
// The CrossOver's B panel dragged by a bare spot onto the Split's A moves
// the whole CrossOver out before the Split, its Mix panel dragged onto the
// Split's Mix moves it out after the Split: all of it then shows the first
// depth's colour.
TEST_F(GearInHost, NestedSplitsShowTheirDepthsColoursAndMoveWhole)
{
    const fs::path state = fs::temp_directory_path() / "gear-in-host-splits.ttl";
    fs::remove(state);
    const std::string make = "ASAN_OPTIONS=detect_leaks=0 '" +
                             (buildFolder() / "tools" / "gear-states" / "korvane-gear-state").string() + "' '" +
                             state.string() + "' nested-splits >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const fs::path top = shot("splits-top"), paged = shot("splits-paged");
    const editor_test::HostLog log =
        editor_test::runUiHost({at(1.0, "shot:" + top.string()), at(1.2, std::string("click:") + kRackPageDown),
                                at(1.8, kRest), at(2.0, "shot:" + paged.string())},
                               2.3, "--state " + state.string());
    ASSERT_EQ(log.status, 0);

    const std::vector<int> outerTop = rowsOf(top, kDepth1), innerTop = rowsOf(top, kDepth2);
    ASSERT_FALSE(outerTop.empty()) << "the Split's A shows the first depth's colour";
    ASSERT_FALSE(innerTop.empty()) << "the CrossOver shows the second depth's colour";
    EXPECT_LT(outerTop.back(), innerTop.front()) << "the Split's A lies above the CrossOver";

    const std::vector<int> outerPaged = rowsOf(paged, kDepth1), innerPaged = rowsOf(paged, kDepth2);
    ASSERT_FALSE(outerPaged.empty());
    ASSERT_FALSE(innerPaged.empty());
    EXPECT_LT(innerPaged.back(), outerPaged.front()) << "the Split's B and Mix lie below the CrossOver";

    // The CrossOver's second band is its B; a spot right of its labels is
    // the panel's bare background.
    const std::vector<std::pair<int, int>> innerBands = bandsOf(innerTop), outerBands = bandsOf(outerTop);
    ASSERT_GE(innerBands.size(), 2u);
    const int bY = (innerBands[1].first + innerBands[1].second) / 2;
    const int aTop = outerBands.front().first;
    const fs::path moved = shot("splits-moved");
    const editor_test::HostLog dragged = editor_test::runUiHost(
        {at(1.0, "drag:" + std::to_string(kPanelLeft + 425) + "," + std::to_string(bY) + ",0," +
                     std::to_string(aTop + 2 - bY)),
         at(1.6, kRest), at(2.0, "shot:" + moved.string())},
        2.3, "--state " + state.string());
    ASSERT_EQ(dragged.status, 0);
    EXPECT_TRUE(rowsOf(moved, kDepth2).empty()) << "nothing is nested any more";
    EXPECT_GT(bandsOf(rowsOf(moved, kDepth1)).size(), outerBands.size()) << "the CrossOver shows the first depth";

    // With the rack paged down, the CrossOver's Mix panel (its third band)
    // dragged by a bare spot below its labels onto the lower half of the
    // Split's Mix panel (the last band of the first depth) moves the whole
    // CrossOver out after the Split.
    const std::vector<std::pair<int, int>> innerPagedBands = bandsOf(innerPaged), outerPagedBands = bandsOf(outerPaged);
    ASSERT_GE(innerPagedBands.size(), 3u);
    const int mixSpot = innerPagedBands[2].first + 43;
    const int splitMixLowerHalf = outerPagedBands.back().first + 63;
    const fs::path movedAfter = shot("splits-moved-after");
    const editor_test::HostLog draggedMix = editor_test::runUiHost(
        {at(0.8, std::string("click:") + kRackPageDown),
         at(1.4, "drag:" + std::to_string(kPanelLeft + 425) + "," + std::to_string(mixSpot) + ",0," +
                     std::to_string(splitMixLowerHalf - mixSpot)),
         at(2.0, kRest), at(2.4, "shot:" + movedAfter.string())},
        2.7, "--state " + state.string());
    ASSERT_EQ(draggedMix.status, 0);
    EXPECT_TRUE(rowsOf(movedAfter, kDepth2).empty()) << "the Mix's drag took the whole CrossOver out";
    EXPECT_FALSE(rowsOf(movedAfter, kDepth1).empty());
    fs::remove(state);
}

}  // namespace GearInHost_test
