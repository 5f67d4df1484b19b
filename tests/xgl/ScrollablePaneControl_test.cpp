/*
 * Checks a control that scrolls a content whose size its subclass reports through getTotalSize.
 * ContentPane supplies that size, and small helpers turn coordinates into button, move and timer
 * events. The tests that press on a bar or read a handle draw the pane first and then compare the
 * scroll offset, which is zero or negative and moves further below zero as the content scrolls on.
 * Between them they cover layout, clamping, paging on a timer, dragging, the wheel and the loss of
 * the capture.
 */
#include "XglTestSupport.h"

#include "xgl/src/Controls/ScrollablePaneControl_XGL.h"

namespace ScrollablePaneControl_test {

namespace {

using namespace xgl_test;
using QZ::UIA::MouseButtonEventData;
using QZ::UIA::MouseMoveEventData;
using QZ::UIA::MouseWheelEventData;
using QZ::UIA::TimerEventData;

struct ContentPane : ScrollablePaneControl {
    // The size is stored before the body runs, because calcDrawArea needs it. By then the object
    // is already a ContentPane, so a virtual call from the base reaches the override below.
    ContentPane(const Rect& rect, int w, int h) : width(w), height(h)
    {
        setPosition(rect);
        calcDrawArea();
    }
    void getTotalSize(int& w, int& h) override
    {
        w = width;
        h = height;
    }
    int width, height;
};

constexpr uint32_t kBar = 0xFF516861;
constexpr uint32_t kPaper = 0xFFFFFFFF;

void drawPane(ContentPane& pane, Picture& picture)
{
    // The picture is 10 pixels larger than the pane's far edges, so a point on the border can be
    // read without leaving it.
    picture.setSize(pane.getPosition().x2 + 10, pane.getPosition().y2 + 10, false);
    picture.clear(kPaper);
    pane.onDraw(picture);
}

// Action 1 presses and 2 releases. The return value tells whether the pane took the event.
bool press(ContentPane& pane, int x, int y, uint32_t action = 1, uint32_t modifiers = 0)
{
    MouseButtonEventData e;
    e.x = x;
    e.y = y;
    e.button = 1;
    e.action = action;
    e.modifiers = modifiers;
    return pane.onEvent(QZ::UIA::eEvtMouseButton, &e);
}

bool move(ContentPane& pane, int x, int y, uint32_t modifiers = 0)
{
    MouseMoveEventData e;
    e.x = x;
    e.y = y;
    e.modifiers = modifiers;
    return pane.onEvent(QZ::UIA::eEvtMouseMove, &e);
}

void tick(ContentPane& pane)
{
    TimerEventData e;
    pane.onEvent(QZ::UIA::eEvtTimer, &e);
}

TEST(ScrollablePaneControl, LayoutOfDrawAreaBarsAndHandles)
{
    struct Case {
        Rect rect;
        int w, h;
        Rect drawArea;
        bool horz, vert;
        Rect vertTrack, vertHandle, horzTrack;
    };
    // The border of 3 leaves 94 × 54 inside. A bar costs 15 pixels, 12 for its width and 3 for the
    // gap, so the right edge goes from 97 to 82. In the third case the horizontal bar leaves 39
    // rows for 40 of content, which brings in the vertical one as well; its handle is 35 × 39 / 40
    // = 34 long.
    const Case cases[] = {
        // Tall content: only the vertical bar; handle 50 × 54 / 200 = 13.
        {{0, 0, 100, 60}, 70, 200, {3, 3, 82, 57}, false, true, {85, 3, 97, 57}, {87, 5, 95, 18}, {}},
        // Fits: no bar.
        {{0, 0, 100, 60}, 90, 50, {3, 3, 97, 57}, false, false, {}, {}, {}},
        // Wide content: the horizontal bar takes the room the height needed.
        {{0, 0, 100, 60}, 300, 40, {3, 3, 82, 42}, true, true, {85, 3, 97, 42}, {87, 5, 95, 39}, {3, 45, 82, 57}},
        // Empty content never divides by zero.
        {{0, 0, 100, 60}, 0, 0, {3, 3, 97, 57}, false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        ContentPane pane(c.rect, c.w, c.h);
        Picture picture;
        drawPane(pane, picture);
        EXPECT_EQ(pane.getDrawArea(), c.drawArea) << c.w << "x" << c.h;
        EXPECT_EQ(pane.isHorzScrollbarVisible(), c.horz) << c.w << "x" << c.h;
        EXPECT_EQ(pane.isVertScrollbarVisible(), c.vert) << c.w << "x" << c.h;
        EXPECT_EQ(pane.getVertTrack(), c.vertTrack) << c.w << "x" << c.h;
        EXPECT_EQ(pane.getVertHandle(), c.vertHandle) << c.w << "x" << c.h;
        EXPECT_EQ(pane.getHorzTrack(), c.horzTrack) << c.w << "x" << c.h;
    }
}

TEST(ScrollablePaneControl, DrawsFrameWithoutCornersAndHandle)
{
    ContentPane pane({0, 0, 100, 60}, 70, 200);
    Picture picture;
    drawPane(pane, picture);
    const std::pair<Point, uint32_t> pixels[] = {
        {{86, 3}, kBar},   // top edge of the track
        {{85, 3}, kPaper}, // its corner is left out
        {{85, 30}, kBar},  // left edge
        {{90, 10}, kBar},  // inside the handle
        {{90, 30}, kPaper}, // track below the handle
        {{40, 30}, kPaper}, // draw area is the subclass's
    };
    for (auto [p, colour] : pixels)
        EXPECT_EQ(picture.getPixel(p.x, p.y), colour) << p.x << "," << p.y;
}

TEST(ScrollablePaneControl, OffsetIsClampedToContent)
{
    ContentPane pane({0, 0, 100, 60}, 70, 200);
    // The lowest offset is the visible length less the content: 54 - 200 = -146. Across, the 70
    // pixels fit into 79, so x goes back to 0 whatever is asked for.
    const std::pair<Point, Point> cases[] = {
        {{0, -500}, {0, -146}}, {{0, 10}, {0, 0}}, {{-30, -20}, {0, -20}},
    };
    for (auto [in, out] : cases) {
        pane.setScrollOffset(in);
        EXPECT_EQ(pane.getScrollOffset(), out);
    }
    ContentPane fits({0, 0, 100, 60}, 90, 50);
    fits.setScrollOffset({-20, -20});
    EXPECT_EQ(fits.getScrollOffset(), Point(0, 0));
}

TEST(ScrollablePaneControl, TrackClickPagesThenRepeatsEveryFifthTick)
{
    ContentPane pane({0, 0, 100, 60}, 70, 400);
    Picture picture;
    drawPane(pane, picture);
    // Below the handle, mid-track: 54 × 0.85 = 45 per page.
    ASSERT_TRUE(press(pane, 90, 35));
    EXPECT_EQ(pane.getScrollOffset().y, -45);
    std::vector<int> offsets;
    // The forty ticks hold eight repeats, which would lead to -45 - 8 × 45 = -405 if nothing
    // stopped them. The paging ends after four.
    for (int i = 0; i < 40; ++i) {
        tick(pane);
        offsets.push_back(pane.getScrollOffset().y);
    }
    EXPECT_EQ(offsets[3], -45);
    EXPECT_EQ(offsets[4], -90);
    EXPECT_EQ(offsets[8], -90);
    EXPECT_EQ(offsets[9], -135);
    // It stops once the handle has passed the click point, before the end (-346).
    EXPECT_EQ(offsets.back(), -225);
    EXPECT_GE(pane.getVertHandle().y2, 35);
    EXPECT_TRUE(press(pane, 90, 35, 2));
    const int stopped = pane.getScrollOffset().y;
    // Twelve ticks cover two repeat periods of five, so a paging that was still running would
    // show.
    for (int i = 0; i < 12; ++i)
        tick(pane);
    EXPECT_EQ(pane.getScrollOffset().y, stopped);
}

TEST(ScrollablePaneControl, HorizontalPageIs85Percent)
{
    // The height of 61 is chosen so that no vertical bar appears: 55 inside less 15 for the bar is
    // just the 40 of the content. The width stays at 200, and 200 × 0.85 = 170.
    ContentPane pane({0, 0, 206, 61}, 1000, 40);
    Picture picture;
    drawPane(pane, picture);
    ASSERT_EQ(pane.getDrawArea().getWidth(), 200);
    ASSERT_TRUE(press(pane, pane.getHorzTrack().x2 - 3, pane.getHorzTrack().y1 + 5));
    EXPECT_EQ(pane.getScrollOffset().x, -170);
}

TEST(ScrollablePaneControl, ShortHandleIsHitAsSixteenPixels)
{
    // Draw area 54 high over 10000 pixels: the handle is the minimum 4 long.
    ContentPane pane({0, 0, 100, 60}, 70, 10000);
    Picture picture;
    drawPane(pane, picture);
    const Rect handle = pane.getVertHandle();
    ASSERT_EQ(handle.getHeight(), 4);
    EXPECT_TRUE(press(pane, 90, handle.y1 + 9)); // inside the 16-pixel span: a drag, no page
    EXPECT_EQ(pane.getScrollOffset().y, 0);
    // Ends the drag, so that the next press starts a gesture of its own.
    press(pane, 90, handle.y1 + 9, 2);
    EXPECT_TRUE(press(pane, 90, handle.y1 + 15)); // outside: pages
    EXPECT_EQ(pane.getScrollOffset().y, -45);
}

TEST(ScrollablePaneControl, ShiftDragIsFineAndNeverJumps)
{
    ContentPane pane({0, 0, 100, 60}, 70, 1000);
    Picture picture;
    drawPane(pane, picture);
    // Two pixels into a handle that is at least 4 long, so the press starts a drag and not a page.
    const int y = pane.getVertHandle().y1 + 2;
    ASSERT_TRUE(press(pane, 90, y));
    // Visible share 54 / 1000: 2 pixels down move the content by 37.
    move(pane, 90, y + 2);
    EXPECT_EQ(pane.getScrollOffset().y, -37);
    move(pane, 90, y + 2, QZ::UIA::eModShift); // shift pressed: re-anchored, no jump
    EXPECT_EQ(pane.getScrollOffset().y, -37);
    move(pane, 90, y + 12, QZ::UIA::eModShift); // 10 px × 0.1 / 0.054 = 18
    EXPECT_EQ(pane.getScrollOffset().y, -55);
    move(pane, 90, y + 12); // released: re-anchored again
    EXPECT_EQ(pane.getScrollOffset().y, -55);
    EXPECT_TRUE(press(pane, 90, y + 12, 2));
    // After the release a move over the draw area is no longer taken by the pane.
    EXPECT_FALSE(move(pane, 40, 30));
}

TEST(ScrollablePaneControl, WheelByAxisShiftAndCommand)
{
    struct Case {
        int delta;
        uint32_t modifiers;
        Point expected;
    };
    const Case cases[] = {
        {-1, 0, {-50, -21}},                           // down by the line height
        {1, 0, {-50, -19}},                            // up
        {1, QZ::UIA::eModShift, {-51, -20}},            // horizontal, subtracted
        {-1, QZ::UIA::eModCommand, {-50, -20 - 79}},    // by the draw-area width
    };
    // Each case starts from a new pane at (-50, -20), far enough from the limits that no step is
    // clamped. The draw area is 79 × 39, and the Command step uses the 79 even though it moves
    // vertically.
    for (const Case& c : cases) {
        ContentPane pane({0, 0, 100, 60}, 300, 300);
        pane.setScrollOffset({-50, -20});
        MouseWheelEventData e;
        e.delta = c.delta;
        e.modifiers = c.modifiers;
        EXPECT_TRUE(pane.onEvent(QZ::UIA::eEvtMouseWheel, &e));
        EXPECT_EQ(pane.getScrollOffset(), c.expected) << c.delta << " " << c.modifiers;
    }
}

TEST(ScrollablePaneControl, LostCaptureEndsPaging)
{
    // With 4000 pixels of content the handle stays far above the click at 55 for all twelve ticks,
    // so an unchanged offset can only mean that the lost capture ended the paging.
    ContentPane pane({0, 0, 100, 60}, 70, 4000);
    Picture picture;
    drawPane(pane, picture);
    ASSERT_TRUE(press(pane, 90, 55));
    EventData lost;
    pane.onEvent(eTkCaptureLost, &lost);
    const int stopped = pane.getScrollOffset().y;
    for (int i = 0; i < 12; ++i)
        tick(pane);
    EXPECT_EQ(pane.getScrollOffset().y, stopped);
}

} // namespace

}  // namespace ScrollablePaneControl_test
