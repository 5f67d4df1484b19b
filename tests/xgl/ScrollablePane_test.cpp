/*
 * Checks the scrolling logic that an owner builds into itself by deriving from ScrollablePane.
 * TestPane plays the owner: it answers for the capture, the timers and the content size, and
 * counts the calls, so the tests can see what the pane asks for. Events go in through
 * handleScrollablePaneEvent, and the results are read as origin, work mode and panel rectangles.
 * The later tests cover drawing, the stored record and the shared default setup; the last two
 * depend on static state, which the tests put back themselves.
 */
#include "XglTestSupport.h"

#include "gp/src/Common/Stream_GP.h"
#include <cmath>
#include "xgl/src/Detail/ScrollablePane_XGL.h"
#include "xgl/src/Init_XGL.h"

namespace ScrollablePane_test {

namespace {

using namespace xgl_test;
using QZ::UIA::MouseButtonEventData;
using QZ::UIA::MouseMoveEventData;
using QZ::UIA::MouseWheelEventData;
using QZ::XGL::DETAIL::PanelItem;
using QZ::XGL::DETAIL::ScrollablePane;

// A pane over a rectangle of its own with a content size set by the test.
struct TestPane : ScrollablePane {
    // The base is constructed before owner has its values, so the layout is calculated only in the
    // body, when the rectangle and the content size are both set.
    TestPane(int w, int h, int tw, int th) : ScrollablePane(owner), owner(0, 0, w, h), width(tw), height(th)
    {
        recalcLayout();
    }
    void setMouseCapture() override { captured = true; }
    bool hasMouseCapture() const override { return captured; }
    bool releaseMouseCapture() override
    {
        captured = false;
        return true;
    }
    // Setting a timer adds one and deleting takes one off, so zero after a gesture shows that no
    // timer was left running.
    void setTimer(uint32_t, uint32_t) override { ++timers; }
    void deleteTimer(uint32_t) override { --timers; }
    void getTotalSize(int& w, int& h) const override
    {
        w = width;
        h = height;
    }
    void invalidateScrollablePane() override { ++invalidations; }
    bool setPanelItemPictureID(PanelItem& item, uint32_t id) override { return item.setPictureID(id); }

    bool button(int x, int y, uint32_t action, uint32_t modifiers = 0)
    {
        MouseButtonEventData e;
        e.x = x;
        e.y = y;
        e.button = 1;
        e.action = action;
        e.modifiers = modifiers;
        return handleScrollablePaneEvent(QZ::UIA::eEvtMouseButton, &e);
    }
    bool moveTo(int x, int y, uint32_t modifiers = 0)
    {
        MouseMoveEventData e;
        e.x = x;
        e.y = y;
        e.modifiers = modifiers;
        return handleScrollablePaneEvent(QZ::UIA::eEvtMouseMove, &e);
    }
    void tick()
    {
        QZ::UIA::TimerEventData e;
        handleScrollablePaneEvent(QZ::UIA::eEvtTimer, &e);
    }

    Rect owner;
    int width, height;
    bool captured = false;
    int timers = 0;
    int invalidations = 0;
};

TEST(ScrollablePane, LayoutOfWorkAreaAndBars)
{
    struct Case {
        int tw, th;
        bool horz, vert;
        Rect work, horzTrack, horzHandle, vertTrack;
    };
    // Each bar takes 12 pixels from the work area, and the tracks keep 3 pixels from the owner's
    // edges. The handle runs inside its track with 2 pixels to spare at each end. In the third
    // case the width of 201 brings in the horizontal bar, the 138 rows left are too few for 145,
    // and the handle becomes 175 × 188 / 201 = 163 long.
    const Case cases[] = {
        // Wide content: the horizontal bar only; handle truncate(190 × 200 / 400) = 95.
        {400, 100, true, false, {0, 0, 200, 138}, {3, 135, 197, 147}, {5, 137, 100, 145}, {}},
        {200, 145, false, false, {0, 0, 200, 150}, {}, {}, {}},
        // One pixel too wide: the horizontal bar then needs the vertical one too.
        {201, 145, true, true, {0, 0, 188, 138}, {3, 135, 182, 147}, {5, 137, 168, 145}, {185, 3, 197, 132}},
        // No content at all: nothing divides by zero.
        {0, 0, false, false, {0, 0, 200, 150}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        TestPane pane(200, 150, c.tw, c.th);
        EXPECT_EQ(pane.isHorzScrollbarVisible(), c.horz) << c.tw << "x" << c.th;
        EXPECT_EQ(pane.isVertScrollbarVisible(), c.vert) << c.tw << "x" << c.th;
        EXPECT_EQ(pane.getWorkArea(), c.work) << c.tw << "x" << c.th;
        // A bar that is not shown has no expected rectangle, so its panels are compared only when
        // it is visible.
        if (c.horz) {
            EXPECT_EQ(pane.getPanelRect(ScrollablePane::eHorzTrack), c.horzTrack) << c.tw << "x" << c.th;
            EXPECT_EQ(pane.getPanelRect(ScrollablePane::eHorzHandle), c.horzHandle) << c.tw << "x" << c.th;
        }
        if (c.vert) {
            EXPECT_EQ(pane.getPanelRect(ScrollablePane::eVertTrack), c.vertTrack) << c.tw << "x" << c.th;
        }
    }
}

TEST(ScrollablePane, ZeroSizedOwnerAndWorkAreaStaySafe)
{
    TestPane pane(0, 0, 500, 500);
    pane.setOrigin({-100, -100}, false);
    // A share of zero by zero would give NaN, which would then spread into every position
    // calculated from it.
    float h = 0, v = 0;
    pane.getPercentVisible(h, v);
    EXPECT_FALSE(std::isnan(h) || std::isnan(v));
    // A whole gesture on an empty owner. Nothing is expected of the result; it only has to run
    // through.
    pane.button(1, 1, 1);
    pane.moveTo(1, 50);
    pane.button(1, 50, 2);
}

TEST(ScrollablePane, CornerAlwaysShortensALoneBar)
{
    TestPane pane(200, 150, 100, 400);
    ASSERT_TRUE(pane.isVertScrollbarVisible());
    EXPECT_EQ(pane.getPanelRect(ScrollablePane::eVertTrack).getHeight(), 144);
    pane.setBottomRightVisibility(ScrollablePane::eVisibleAlways);
    // The track ends earlier by the corner's 12 pixels and the gap of 3, although there is no
    // horizontal bar to make room for.
    EXPECT_EQ(pane.getPanelRect(ScrollablePane::eVertTrack).getHeight(), 144 - 12 - 3);
    EXPECT_EQ(pane.getPanelRect(ScrollablePane::eCorner), Rect(188, 138, 200, 150));
}

TEST(ScrollablePane, OriginClamps)
{
    TestPane pane(200, 150, 400, 100);
    // The lowest x is 200 - 400 = -200, and y has no room at all because 100 rows fit into 138.
    // With the flag set the origin is taken as it is, even beyond both limits.
    const std::tuple<Point, bool, Point> cases[] = {
        {{-500, 0}, false, {-200, 0}},
        {{10, 0}, false, {0, 0}},
        {{-50, -30}, false, {-50, 0}},
        {{-500, 7}, true, {-500, 7}},
    };
    for (auto [in, noClamp, out] : cases) {
        pane.setOrigin(in, noClamp);
        EXPECT_EQ(pane.getOrigin(), out);
    }
}

TEST(ScrollablePane, ShortHandleIsHitAsSixteenPixels)
{
    // 190-pixel track over 200 / 20000: the handle is the minimum 4 long.
    TestPane pane(200, 150, 20000, 100);
    const Rect handle = pane.getPanelRect(ScrollablePane::eHorzHandle);
    ASSERT_EQ(handle.getWidth(), 4);
    // The handle is widened by 6 pixels on each side, (16 - 4) / 2, so the last pixel that hits it
    // is x1 + 9 and x1 + 10 is already track.
    EXPECT_TRUE(pane.button(handle.x1 + 9, 140, 1));
    EXPECT_EQ(pane.getWorkMode(), ScrollablePane::eWorkDragHorz);
    pane.button(handle.x1 + 9, 140, 2);
    EXPECT_TRUE(pane.button(handle.x1 + 10, 140, 1));
    EXPECT_EQ(pane.getWorkMode(), ScrollablePane::eWorkPageRight);
    // A page is the full width of the work area, 200.
    EXPECT_EQ(pane.getOrigin().x, -200);
}

TEST(ScrollablePane, PagingWaitsTenTicksThenStepsEveryTick)
{
    TestPane pane(200, 150, 100, 2000);
    ASSERT_TRUE(pane.button(190, 100, 1)); // vertical track below the handle
    EXPECT_EQ(pane.getWorkMode(), ScrollablePane::eWorkPageDown);
    EXPECT_TRUE(pane.captured);
    // The first page comes with the press, before any tick, and is as long as the work area is
    // high.
    EXPECT_EQ(pane.getOrigin().y, -150);
    std::vector<int> ys;
    for (int i = 0; i < 24; ++i) {
        pane.tick();
        ys.push_back(pane.getOrigin().y);
    }
    // Index 8 is the ninth tick, still inside the wait. The tenth moves the second page, and from
    // then on each tick moves one.
    EXPECT_EQ(ys[8], -150);
    EXPECT_EQ(ys[9], -300);
    EXPECT_EQ(ys[10], -450);
    // Once the handle's end passes the click point the paging stops, short of the end (-1850).
    EXPECT_EQ(ys[15], -1200);
    EXPECT_EQ(ys[16], -1350);
    // Without the stop, 24 ticks would have led past the end, since the fourteen after the tenth
    // are worth 2100 pixels.
    EXPECT_EQ(ys.back(), -1350);
    EXPECT_GE(pane.getPanelRect(ScrollablePane::eVertHandle).y2, 100);
    EXPECT_TRUE(pane.button(190, 100, 2));
    EXPECT_FALSE(pane.captured);
    EXPECT_EQ(pane.timers, 0);
}

TEST(ScrollablePane, ShiftDragIsFineWithoutAJump)
{
    TestPane pane(200, 150, 2000, 100);
    const Rect handle = pane.getPanelRect(ScrollablePane::eHorzHandle);
    const int x = handle.x1 + 2;
    ASSERT_TRUE(pane.button(x, 140, 1));
    pane.moveTo(x + 10, 140); // ratio 0.1: 100 pixels of content
    EXPECT_EQ(pane.getOrigin().x, -100);
    // Pressing Shift in the middle of a drag takes the current point as the new anchor, so the
    // same position must not move the content.
    pane.moveTo(x + 10, 140, QZ::UIA::eModShift);
    EXPECT_EQ(pane.getOrigin().x, -100);
    pane.moveTo(x + 20, 140, QZ::UIA::eModShift); // 0.1 of the speed
    // Ten pixels at a tenth of the speed: 10 × 0.1 / 0.1 = 10 pixels of content.
    EXPECT_EQ(pane.getOrigin().x, -110);
    pane.moveTo(x + 20, 140);
    EXPECT_EQ(pane.getOrigin().x, -110);
    pane.moveTo(x + 21, 140);
    // Back at full speed, counted from the point where Shift was released: one pixel is worth 10.
    EXPECT_EQ(pane.getOrigin().x, -120);
    // The release belongs to the gesture wherever the mouse is by then.
    EXPECT_TRUE(pane.button(x, 140, 2));
    EXPECT_FALSE(pane.moveTo(x, 140)) << "no gesture after the release";
    EXPECT_FALSE(pane.button(x, 20, 2)) << "a release without a gesture is the owner's";
}

TEST(ScrollablePane, WheelStepsByAxisShiftAndCommand)
{
    struct Case {
        int delta;
        uint32_t modifiers;
        Point expected;
    };
    // A plain step is 10 pixels, and here a positive delta moves towards the start on both axes.
    // With Command the step is the work area's height, 138, which is less than 150 because both
    // bars are shown.
    const Case cases[] = {
        {1, 0, {-100, -90}},
        {-1, 0, {-100, -110}},
        {1, QZ::UIA::eModShift, {-90, -100}},
        {-1, QZ::UIA::eModCommand, {-100, -100 - 138}},
    };
    for (const Case& c : cases) {
        TestPane pane(200, 150, 1000, 1000);
        pane.setOrigin({-100, -100}, false);
        MouseWheelEventData e;
        e.delta = c.delta;
        e.modifiers = c.modifiers;
        EXPECT_TRUE(pane.handleScrollablePaneEvent(QZ::UIA::eEvtMouseWheel, &e));
        EXPECT_EQ(pane.getOrigin(), c.expected) << c.delta << " " << c.modifiers;
    }
}

TEST(ScrollablePane, ButtonsRepeatAndZoomOnRelease)
{
    struct ZoomPane : TestPane {
        using TestPane::TestPane;
        // Counts the call and returns true each time, so the pane sees the zoom as carried out.
        bool zoomInVert() override { return ++zoomIns > 0; }
        int zoomIns = 0;
    };
    ZoomPane pane(200, 150, 100, 1000);
    pane.setLayout(ScrollablePane::eLayoutScrollButtons); // split: up at the start, down at the end
    const Rect down = pane.getPanelRect(ScrollablePane::eVertDownButton);
    EXPECT_EQ(down, Rect(185, 135, 197, 147));
    ASSERT_TRUE(pane.button(190, 140, 1));
    // A scroll button acts on the press, by one line of 10 pixels.
    EXPECT_EQ(pane.getOrigin().y, -10);
    pane.button(190, 140, 2);
    pane.setLayout(ScrollablePane::eLayoutZoomButtons); // both at the end
    const Rect up = pane.getPanelRect(ScrollablePane::eVertUpButton);
    // With both buttons at the end, the upper one lies before the lower one and the gap: 135 - 3 -
    // 12 = 120.
    EXPECT_EQ(up, Rect(185, 120, 197, 132));
    ASSERT_TRUE(pane.button(190, 125, 1));
    EXPECT_EQ(pane.zoomIns, 0);
    // A zoom button acts on the release, not on the press, and does so even when the mouse has
    // left the button.
    pane.button(20, 20, 2);
    EXPECT_EQ(pane.zoomIns, 1);
}

struct ScrollablePaneDrawing : RegionPool {};

TEST_F(ScrollablePaneDrawing, ColourHandleAndFrame)
{
    TestPane pane(200, 150, 400, 100);
    Picture picture;
    picture.setSize(200, 150, false);
    picture.clear(0xFFFFFFFF);
    pane.drawScrollablePane(picture, Region(Rect(0, 0, 200, 150)));
    const std::pair<Point, uint32_t> pixels[] = {
        {{50, 140}, 0xFF516861},  // handle
        {{150, 140}, 0xFFFFFFFF}, // track without a handle
        {{4, 135}, 0xFF516861},   // track frame
        {{3, 135}, 0xFFFFFFFF},   // its corner pixel is left out
    };
    for (auto [p, colour] : pixels)
        EXPECT_EQ(picture.getPixel(p.x, p.y), colour) << p.x << "," << p.y;
}

TEST(ScrollablePane, RecordRoundTripAndOldWriteVersions)
{
    TestPane pane(200, 150, 400, 400);
    pane.setSBBorderLeft(5);
    pane.setPaneBorderTop(2);
    pane.setWorkAreaBorderRight(4);
    pane.setLayout(ScrollablePane::eLayoutZoomButtons);
    pane.setScrollbarWidthAndRecalc(14);
    pane.setVertScrollbarFGColor(0xFF112233);
    Record record;
    ASSERT_TRUE(pane.write(record.out));
    // The whole record has a fixed length, so a field added or dropped in write shows up here.
    EXPECT_EQ(record.out.getStorage()->getPos(), 264);
    TestPane copy(200, 150, 400, 400);
    ASSERT_TRUE(copy.read(record.in()));
    // The rectangles are compared only after a new layout from the values just read. Owner and
    // content have the same size in both panes, so any difference would come from the setup.
    copy.recalcLayout();
    EXPECT_EQ(copy.getVertScrollbarFGColor(), 0xFF112233u);
    EXPECT_EQ(copy.getPanelRect(ScrollablePane::eVertTrack), pane.getPanelRect(ScrollablePane::eVertTrack));
    EXPECT_EQ(copy.getWorkArea(), pane.getWorkArea());

    for (auto version : {Lib::eWriteVersion3000000, Lib::eWriteVersion3000004, Lib::eWriteVersion3000005}) {
        Lib::setWriteVersion(version);
        Record old;
        // A refused write must leave the stream empty, so the version is checked before the first
        // byte goes out.
        EXPECT_FALSE(pane.write(old.out));
        EXPECT_EQ(old.out.getStorage()->getPos(), 0);
    }
    // The write version is shared by the whole library. Left at an old value, it would make writes
    // in later tests fail. The checks in the loop do not end the test, so this line is reached
    // even when one fails.
    Lib::setWriteVersion(Lib::eWriteVersionNewest);

    Record wrong;
    wrong.out.writeU32(2);
    EXPECT_FALSE(copy.read(wrong.in()));
}

} // namespace

namespace {

TEST(ScrollablePane, StaticDefaultSetupIsCopied)
{
    TestPane setup(200, 150, 0, 0);
    setup.setLayout(ScrollablePane::eLayoutScrollButtons);
    setup.setSBBordersAll(1);
    setup.setScrollbarWidthAndRecalc(16);
    setup.setScrollbarFGColor(0xFF00AA00);
    setup.setHorzScrollbarBGDrawMode(eDrawColor);
    setup.setHorzScrollbarBGColor(0xFF123456);
    setup.setSBHandleOffset({1, 3});
    setup.setWorkAreaBordersAll(2);
    // The default is a static pointer and setup is a local object, so the old pointer is kept and
    // put back before setup goes out of scope.
    ScrollablePane* const saved = ScrollablePane::s_pScrollablePaneDefaultSetup;
    ScrollablePane::s_pScrollablePaneDefaultSetup = &setup;
    TestPane pane(200, 150, 400, 100);
    pane.applyStaticDefaultSetup();
    setup.applyStaticDefaultSetup(); // the default itself copies nothing
    ScrollablePane::s_pScrollablePaneDefaultSetup = saved;
    pane.recalcLayout();
    // Both colours come from the one call to setScrollbarFGColor, which reaches the vertical bar
    // as well as the horizontal buttons.
    EXPECT_EQ(pane.getVertScrollbarFGColor(), 0xFF00AA00u);
    EXPECT_EQ(pane.getHorzZISLBtnColor(), 0xFF00AA00u);
    EXPECT_EQ(pane.getHorzScrollbarBGColor(), 0xFF123456u);
    EXPECT_EQ(pane.getHorzScrollbarBGDrawMode(), eDrawColor);
    // Borders 1 and 2, width 16, handle inset 1 along and 3 across.
    EXPECT_EQ(pane.getWorkArea(), Rect(2, 2, 198, 132));
    // Split buttons of 16 with the default gap of 3 at both ends of the track.
    EXPECT_EQ(pane.getPanelRect(ScrollablePane::eHorzTrack), Rect(1 + 16 + 3, 133, 199 - 16 - 3, 149));
    // The track starts at row 133 and the handle is inset by 3 across it.
    EXPECT_EQ(pane.getPanelRect(ScrollablePane::eHorzHandle).y1, 136);
}

TEST(ScrollablePane, RefusedRecordKeepsTheSetup)
{
    TestPane pane(200, 150, 400, 100);
    // A value other than the default, so that a read which changed the setup before refusing would
    // be noticed.
    pane.setSBBorderLeft(7);
    Record wrong;
    wrong.out.writeU32(2);
    wrong.out.writeU32(0);
    EXPECT_FALSE(pane.read(wrong.in()));
    // The border is checked by a detour: the pane is written, the record is read into a second
    // pane, and the left end of that pane's track shows the 7.
    Record check;
    ASSERT_TRUE(pane.write(check.out));
    TestPane copy(200, 150, 400, 100);
    ASSERT_TRUE(copy.read(check.in()));
    copy.recalcLayout();
    EXPECT_EQ(copy.getPanelRect(ScrollablePane::eHorzTrack).x1, 7);
}

} // namespace

}  // namespace ScrollablePane_test
