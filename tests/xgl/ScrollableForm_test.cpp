/*
 * Checks a form that shows a large content through a smaller window with scrollbars. The fixture
 * puts one control on a scrolled form, sends mouse events in form coordinates and records the
 * points at which the control sees them, so that the shift by the origin can be checked in both
 * directions: events go in through it, invalid regions and drawing come out through it. The last
 * test puts a form into a container instead, because mouse capture and timer ticks reach the form
 * through the container there.
 */
#include "XglTestSupport.h"

#include "ParentContainer.h"
#include "xgl/src/Forms/ScrollableForm_XGL.h"

namespace ScrollableForm_test {

namespace {

using namespace xgl_test;
using QZ::UIA::MouseButtonEventData;
using QZ::UIA::MouseMoveEventData;

constexpr uint32_t kGreen = 0xFF00FF00;

// Content 400 × 300 seen through 200 × 150 at origin (-100, -30), with a
// control at content (150, 70)-(170, 90).
struct Scrolled : RegionPool {
    Scrolled()
    {
        // The visible size is never set here: the tests rely on the form starting out at 200 ×
        // 150. Each bar takes 12 pixels, which leaves a work area of 188 × 138.
        form.resize({400, 300}); // the content size follows the form's size
        form.setOrigin({-100, -30}, false);
        control = new TestControl(Rect(150, 70, 170, 90), kGreen, 5);
        control->setVisible(true);
        control->setEnable(true);
        control->handled = {QZ::UIA::eEvtMouseButton};
        // The cast is made only after the event id has been checked, since other events come
        // through here with other records.
        control->onSeen = [this](uint32_t event, EventData* data) {
            if (event == QZ::UIA::eEvtMouseButton) {
                auto* m = static_cast<QZ::UIA::MouseEventData*>(data);
                points.push_back({m->x, m->y});
            }
        };
        form.addControl(control);
    }
    // Action 1 presses the button and 2 releases it. The form shifts the coordinates into the
    // content on the way to the control, so the record is checked afterwards to show that the
    // caller gets its own values back.
    bool press(int x, int y, uint32_t action = 1)
    {
        MouseButtonEventData e;
        e.x = x;
        e.y = y;
        e.button = 1;
        e.action = action;
        const bool handled = form.onEvent(QZ::UIA::eEvtMouseButton, &e);
        EXPECT_EQ(Point(e.x, e.y), Point(x, y)) << "the caller's record is put back";
        return handled;
    }
    bool moveTo(int x, int y)
    {
        MouseMoveEventData e;
        e.x = x;
        e.y = y;
        return form.onEvent(QZ::UIA::eEvtMouseMove, &e);
    }

    ScrollableForm form;
    TestControl* control;
    std::vector<Point> points;
};

TEST_F(Scrolled, ClickReachesContentCoordinates)
{
    ASSERT_EQ(form.getWorkArea(), Rect(0, 0, 188, 138));
    EXPECT_TRUE(press(50, 40));
    // Subtracting the origin gives the content point: 50 + 100 = 150 and 40 + 30 = 70, the
    // control's top left corner.
    EXPECT_EQ(points, std::vector<Point>{Point(150, 70)});
    EXPECT_EQ(form.getOptimalSize(), Point(400, 300));
}

TEST_F(Scrolled, BarsAndCornerKeepTheMouseFromTheContent)
{
    moveTo(55, 45); // over the control: it is entered
    ASSERT_EQ(control->seen().back(), QZ::UIA::eEvtMouseEnter);
    EXPECT_TRUE(press(195, 40)); // the vertical handle: a drag, the control lets go
    EXPECT_EQ(control->seen().back(), QZ::UIA::eEvtMouseLeave);
    EXPECT_EQ(form.getWorkMode(), ScrollableForm::eWorkDragVert);
    // The drag has to end first, or the next press would fall into a running gesture.
    press(195, 40, 2);
    // The point lies beyond 188 and beyond 138, so it belongs to neither bar. The form still
    // reports the press as handled.
    EXPECT_TRUE(press(194, 144)); // the corner
    EXPECT_TRUE(points.empty()) << "no button reached the control";
    QZ::UIA::DragDropReceiveEventData drop;
    drop.x = 50;
    drop.y = 40;
    EXPECT_FALSE(form.onEvent(QZ::UIA::eEvtDrop, &drop));
}

TEST_F(Scrolled, InvalidRegionInFormCoordinates)
{
    Region out;
    ASSERT_TRUE(form.getInvalidRegion(out, 0));
    EXPECT_EQ(out.getBounds(), Rect(0, 0, 200, 150)) << "wholly invalid: the visible area, whatever the origin";
    // The earlier request has used up the first full invalidation, so only the control's rectangle
    // is left: 150 - 100 = 50 to 70 across and 70 - 30 = 40 to 60 down.
    control->invalidate(0);
    ASSERT_TRUE(form.getInvalidRegion(out, 0));
    EXPECT_EQ(rectsOf(out), std::vector<Rect>{Rect(50, 40, 70, 60)});
    form.setOrigin({-160, -30}, false);
    // Drops what was pending up to here, so that the next answer comes from the control alone.
    form.resetInvalidRegion();
    control->invalidate(0);
    ASSERT_TRUE(form.getInvalidRegion(out, 0));
    // The control now starts at 150 - 160 = -10, so only its right half, columns 0 to 9, is in
    // view.
    EXPECT_EQ(rectsOf(out), std::vector<Rect>{Rect(0, 40, 10, 60)}) << "clipped to the work area";
}

TEST_F(Scrolled, DrawsContentShiftedAndBarsOnTop)
{
    Picture picture;
    picture.setSize(200, 150, false);
    picture.clear(0xFF000000);
    form.onDraw(picture, Region(Rect(0, 0, 200, 150)));
    const std::pair<Point, uint32_t> pixels[] = {
        {{55, 45}, kGreen},       // the control, moved by the origin
        {{75, 45}, 0xFFB0B0B0},   // form background
        {{194, 50}, 0xFF516861},  // vertical handle
        {{194, 100}, 0xFFB0B0B0}, // vertical track
    };
    for (auto [p, colour] : pixels)
        EXPECT_EQ(picture.getPixel(p.x, p.y), colour) << p.x << "," << p.y;
    // Drawing shifts the picture's origin and clips it for the content; both must be put back for
    // whatever is drawn next.
    EXPECT_FALSE(picture.isClipping());
    EXPECT_EQ(picture.getOrigin(), Point(0, 0));
}

TEST_F(Scrolled, ResizeMakesTheContentTheFormSize)
{
    form.resize({300, 200});
    EXPECT_EQ(form.getOptimalSize(), Point(300, 200));
    EXPECT_EQ(form.getVisibleSize(), Point(200, 150));
    // The window is now larger than the content in both directions, so both bars go and the origin
    // (-100, -30) has nowhere left to scroll.
    form.setVisibleSize({400, 250});
    EXPECT_FALSE(form.isHorzScrollbarVisible());
    EXPECT_FALSE(form.isVertScrollbarVisible());
    EXPECT_EQ(form.getOrigin(), Point(0, 0));
}

} // namespace

namespace {

struct InContainer : RegionPool {};

TEST_F(InContainer, PagingCapturesThroughTheContainerAndCountsFrameTicks)
{
    ScrollableForm form;
    form.resize({400, 300});
    ParentContainer container;
    container.addForm(&form, true);
    MouseButtonEventData press;
    press.x = 194; // the vertical track below the handle
    press.y = 124;
    press.button = 1;
    press.action = 1;
    ASSERT_TRUE(container.sendEvent(QZ::UIA::eEvtMouseButton, &press));
    // The press itself moves one page at once, the 138 pixels of the work area's height.
    EXPECT_EQ(form.getOrigin().y, -138);
    EXPECT_EQ(container.getCaptureForm(), &form);
    EXPECT_TRUE(form.hasMouseCapture());
    QZ::UIA::TimerEventData tick;
    for (int i = 0; i < 9; ++i)
        container.sendEvent(QZ::UIA::eEvtTimer, &tick);
    EXPECT_EQ(form.getOrigin().y, -138) << "the repeat waits ten frame ticks";
    container.sendEvent(QZ::UIA::eEvtTimer, &tick);
    // A second full page would be -276, but the content ends at 138 - 300 = -162.
    EXPECT_EQ(form.getOrigin().y, -162);
    press.action = 2;
    EXPECT_TRUE(container.sendEvent(QZ::UIA::eEvtMouseButton, &press));
    EXPECT_EQ(container.getCaptureForm(), nullptr);
    EXPECT_FALSE(form.hasMouseCapture());
    // The form is a local object, so it is taken out before it and the container are destroyed.
    container.removeForm(&form);
}

} // namespace

}  // namespace ScrollableForm_test
