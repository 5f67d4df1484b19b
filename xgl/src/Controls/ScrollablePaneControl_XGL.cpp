/*
 * Keeps a scroll offset over content whose size comes from a subclass, and draws and operates the
 * bars that change it. calcDrawArea decides which bars are needed and clamps the offset,
 * layoutBars turns that into track and handle rectangles, and the mouse methods test against those
 * rectangles. Drawing runs the two in this order, so mouse input works with the layout of the last
 * draw or paging step. A press starts either a handle drag or timed paging, and a release or lost
 * capture ends it.
 */
#include "xgl/src/Controls/ScrollablePaneControl_XGL.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Detail/ScrollBarParts_XGL.h"

#include <algorithm>

namespace QZ::XGL {

namespace {

// Handle length and position along a track of `track` pixels for a view of
// `view` pixels over `total` pixels of content scrolled by `offset`.
void paneHandleGeometry(int32_t track, int32_t view, int32_t total, int32_t offset, int32_t& length,
                        int32_t& position)
{
    // With track 196, view 200, total 800 and offset -300, the ratio is 0.25, the length 49 and
    // the position 300 / 600 of the remaining 147 pixels, so 73. Empty content counts as fully
    // visible.
    const double ratio = total < 1 ? 1.0 : double(view) / double(total);
    length = std::min(std::max(int32_t(track * ratio), ScrollablePaneControl::kMinHandleLength),
                      view - ScrollablePaneControl::kMinHandleLength);
    // Equal sizes would divide by zero. Offsets are zero or negative, so the sign is turned to
    // give a distance from the start of the track.
    position = total == view ? 0 : int32_t(double(-offset) / double(total - view) * double(track - length));
}

} // namespace

// The default hooks refuse a zoom, and MouseMove then skips the repaint. A subclass that zooms
// returns true.
bool ScrollablePaneControl::zoomRequestHorz(float) { return false; }
bool ScrollablePaneControl::zoomRequestVert(float) { return false; }

void ScrollablePaneControl::onInit(Form* form)
{
    Control::onInit(form);
    calcDrawArea();
}

void ScrollablePaneControl::setAlwaysShowScrollbars(bool horizontal, bool vertical)
{
    m_bAlwaysShowHorz = horizontal;
    m_bAlwaysShowVert = vertical;
    calcDrawArea();
}

void ScrollablePaneControl::calcDrawArea()
{
    const GP::Rect& r = getPosition();
    const int32_t b = m_iBorder;
    const int32_t s = getScrollBarOffset();
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    m_rDrawArea = GP::Rect(r.x1 + b, r.y1 + b, r.x2 - b, r.y2 - b);
    if (m_bAlwaysShowHorz && m_bAlwaysShowVert) {
        m_bHorzShown = m_bVertShown = true;
    } else {
        int32_t h = r.getHeight() - 2 * b;
        int32_t w = r.getWidth() - 2 * b;
        // The bars depend on each other, as one takes room from the other's direction. With 200 by
        // 100 pixels inside the border and 15 per bar, content of 190 by 120 needs the vertical
        // bar; that leaves a width of 185, so the horizontal one appears too.
        m_bVertShown = h < th || m_bAlwaysShowVert;
        if (m_bVertShown)
            w -= s;
        m_bHorzShown = w < tw || m_bAlwaysShowHorz;
        // The reverse case: content of 210 by 95 first needs just the horizontal bar, but the
        // height left is 85, so the vertical bar follows.
        if (m_bHorzShown && !m_bVertShown) {
            h -= s;
            m_bVertShown = h < th;
        }
    }
    if (m_bHorzShown)
        m_rDrawArea.y2 -= s;
    if (m_bVertShown)
        m_rDrawArea.x2 -= s;
    // The draw area may have grown or shrunk, so the present offset is clamped again to its new
    // limits.
    setScrollOffset(getScrollOffset());
}

void ScrollablePaneControl::setScrollOffset(GP::Point offset)
{
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    // The offset runs from view minus total up to 0: a view of 85 over 120 allows -35 to 0. The
    // outer min comes last so that content smaller than the view stays at 0. Repainting is left to
    // the caller.
    m_iOffsetY = std::min(std::max(offset.y, m_rDrawArea.getHeight() - th), 0);
    m_iOffsetX = std::min(std::max(offset.x, m_rDrawArea.getWidth() - tw), 0);
}

void ScrollablePaneControl::getPercentVisible(float& horizontal, float& vertical)
{
    // Bar visibility affects the draw area, so it is brought up to date first. The results are
    // fractions: 200 of 800 pixels gives 0.25, and content that fits gives 1.
    calcDrawArea();
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    const int32_t dw = m_rDrawArea.getWidth(), dh = m_rDrawArea.getHeight();
    horizontal = tw > dw ? float(dw) / float(tw) : 1.0f;
    vertical = th > dh ? float(dh) / float(th) : 1.0f;
}

void ScrollablePaneControl::layoutBars()
{
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    const GP::Rect& d = m_rDrawArea;
    // Cleared first, so a hidden bar leaves no rectangle from an earlier layout behind.
    m_rHorzTrack = m_rVertTrack = m_rHorzHandle = m_rVertHandle = GP::Rect();
    int32_t length = 0, position = 0;
    if (m_bVertShown) {
        m_rVertTrack.setLTWH(d.x2 + m_iBorder, d.y1, m_iBarWidth, d.getHeight());
        // The handle moves within an area two pixels inside the track, which keeps it off the
        // frame.
        const GP::Rect inset(m_rVertTrack.x1 + 2, m_rVertTrack.y1 + 2, m_rVertTrack.x2 - 2, m_rVertTrack.y2 - 2);
        paneHandleGeometry(inset.getHeight(), d.getHeight(), th, m_iOffsetY, length, position);
        m_rVertHandle = GP::Rect(inset.x1, inset.y1 + position, inset.x2, inset.y1 + position + length);
    }
    if (m_bHorzShown) {
        m_rHorzTrack.setLTWH(d.x1, d.y2 + m_iBorder, d.getWidth(), m_iBarWidth);
        const GP::Rect inset(m_rHorzTrack.x1 + 2, m_rHorzTrack.y1 + 2, m_rHorzTrack.x2 - 2, m_rHorzTrack.y2 - 2);
        paneHandleGeometry(inset.getWidth(), d.getWidth(), tw, m_iOffsetX, length, position);
        m_rHorzHandle = GP::Rect(inset.x1 + position, inset.y1, inset.x1 + position + length, inset.y2);
    }
}

void ScrollablePaneControl::onDraw(UIA::Picture& picture) { drawScrollBars(picture); }

void ScrollablePaneControl::drawScrollBars(UIA::Picture& picture)
{
    calcDrawArea();
    // A handle's length is capped at the view minus kMinHandleLength, so a draw area this small
    // would leave no length to draw.
    if (m_rDrawArea.getWidth() <= kMinHandleLength || m_rDrawArea.getHeight() <= kMinHandleLength)
        return;
    layoutBars();
    if (m_bVertShown) {
        drawScrollBar(picture, m_rVertTrack);
        drawScrollHandle(picture, m_rVertHandle);
    }
    if (m_bHorzShown) {
        drawScrollBar(picture, m_rHorzTrack);
        drawScrollHandle(picture, m_rHorzHandle);
    }
}

void ScrollablePaneControl::drawScrollBar(UIA::Picture& picture, const GP::Rect& r)
{
    DETAIL::drawOpenCornerFrame(picture, r, m_uBarColor);
}

void ScrollablePaneControl::drawScrollHandle(UIA::Picture& picture, const GP::Rect& r)
{
    picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_uBarColor);
}

bool ScrollablePaneControl::LButtonDown(GP::Point p, bool shift, bool command)
{
    int32_t spanStart = 0, spanEnd = 0;
    bool handled = false;
    if (m_bVertShown && m_rVertTrack.contains(p.x, p.y)) {
        spanStart = m_rVertHandle.y1;
        spanEnd = m_rVertHandle.y2;
        // Works on copies, so the span used for the hit test can differ from the handle as drawn.
        DETAIL::getScrollHandleHitSpan(spanStart, spanEnd);
        if (p.y >= spanStart && p.y < spanEnd) {
            m_bVertDrag = true;
        } else {
            // A draw area 200 pixels high pages by 170. A click past the handle takes the negative
            // step, because moving on through the content lowers the offset.
            const int32_t step = int32_t(m_rDrawArea.getHeight() * kPageShare);
            startPaging(p, p.y >= spanEnd ? -step : step, true);
        }
        handled = true;
    } else if (m_bHorzShown && m_rHorzTrack.contains(p.x, p.y)) {
        spanStart = m_rHorzHandle.x1;
        spanEnd = m_rHorzHandle.x2;
        DETAIL::getScrollHandleHitSpan(spanStart, spanEnd);
        if (p.x >= spanStart && p.x < spanEnd) {
            m_bHorzDrag = true;
        } else {
            const int32_t step = int32_t(m_rDrawArea.getWidth() * kPageShare);
            startPaging(p, p.x >= spanEnd ? -step : step, false);
        }
        handled = true;
    }
    if (!handled)
        return false;
    if (m_bVertDrag || m_bHorzDrag)
        m_drag.begin(p, getScrollOffset(), shift, command);
    // Capture is taken for a drag and for paging alike, so that moves and the release still arrive
    // when the pointer leaves the control.
    setMouseCapture();
    invalidate(0);
    return true;
}

void ScrollablePaneControl::startPaging(GP::Point click, int32_t step, bool vertical)
{
    m_iClickX = click.x;
    m_iClickY = click.y;
    m_iRepeatStep = step;
    m_bRepeatVertical = vertical;
    if (vertical)
        setScrollOffset({m_iOffsetX, m_iOffsetY + step});
    else
        setScrollOffset({m_iOffsetX + step, m_iOffsetY});
    // onRepeatTick compares the click with the handle, so the handle must already reflect the
    // first step, which is made at once on the press.
    layoutBars();
    m_bRepeatActive = true;
    m_iRepeatCountdown = kPageRepeatTicks;
    Control::setTimer(0, kPageRepeatTicks);
}

void ScrollablePaneControl::onRepeatTick()
{
    // With a countdown of 5, four timer events return here and the fifth goes on to a page step.
    if (--m_iRepeatCountdown > 0)
        return;
    m_iRepeatCountdown = kPageRepeatTicks;
    const GP::Rect& handle = m_bRepeatVertical ? m_rVertHandle : m_rHorzHandle;
    const int32_t click = m_bRepeatVertical ? m_iClickY : m_iClickX;
    const int32_t start = m_bRepeatVertical ? handle.y1 : handle.x1;
    const int32_t end = m_bRepeatVertical ? handle.y2 : handle.x2;
    // Paging pauses once the handle reaches the click: with the click at 150, a forward step is
    // made while the handle ends at 90 but not when it ends at 160. The timer runs on until
    // endPaging.
    if ((m_iRepeatStep < 0 && click <= end) || (m_iRepeatStep >= 0 && start <= click))
        return;
    if (m_bRepeatVertical)
        setScrollOffset({m_iOffsetX, m_iOffsetY + m_iRepeatStep});
    else
        setScrollOffset({m_iOffsetX + m_iRepeatStep, m_iOffsetY});
    layoutBars();
    invalidate(0);
}

bool ScrollablePaneControl::endPaging()
{
    // Returning false lets LButtonUp report a release that ended nothing as not handled.
    if (!m_bRepeatActive)
        return false;
    releaseMouseCapture();
    Control::deleteTimer(0);
    m_bRepeatActive = false;
    return true;
}

bool ScrollablePaneControl::LButtonUp()
{
    if (m_bHorzDrag || m_bVertDrag) {
        // finishZoom has to run before the flags are cleared, while the drag state still stands.
        if (m_drag.zoom)
            finishZoom();
        m_bHorzDrag = m_bVertDrag = m_drag.zoom = false;
        releaseMouseCapture();
        return true;
    }
    return endPaging();
}

bool ScrollablePaneControl::MouseMove(GP::Point p, bool shift)
{
    // Without a drag this just tells whether the pointer is over a shown track; nothing is
    // changed.
    if (!m_bHorzDrag && !m_bVertDrag)
        return (m_bVertShown && m_rVertTrack.contains(p.x, p.y)) || (m_bHorzShown && m_rHorzTrack.contains(p.x, p.y));
    const bool vertical = m_bVertDrag;
    const int32_t d = m_drag.follow(p, getScrollOffset(), shift, vertical);
    int tw = 0, th = 0;
    getTotalSize(tw, th);
    const int32_t view = vertical ? m_rDrawArea.getHeight() : m_rDrawArea.getWidth();
    if (m_drag.zoom) {
        const float relative = DETAIL::getDragZoomRequest(d, view, shift);
        if (view > 0 && (vertical ? zoomRequestVert(relative) : zoomRequestHorz(relative)))
            invalidate(0);
        return true;
    }
    // Shift slows the drag: at a factor of 0.1 the handle needs ten times the movement.
    const double factor = shift ? (vertical ? m_fFineDragY : m_fFineDragX) : 1.0;
    const GP::Point start = m_drag.startOrigin;
    const int32_t moved = DETAIL::getDraggedOrigin(vertical ? start.y : start.x, d, view, vertical ? th : tw, factor);
    // The other axis is held at its value from the start of the drag.
    setScrollOffset(vertical ? GP::Point{start.x, moved} : GP::Point{moved, start.y});
    invalidate(0);
    return true;
}

bool ScrollablePaneControl::MouseWheel(int16_t delta, bool shift, bool command)
{
    const int32_t unit = command ? m_rDrawArea.getWidth() : getLineHeight();
    const int32_t step = int32_t(double(delta) * unit / UIA::MouseWheelEventData::getDeltaUnit());
    bool vertical = false;
    // The configured axis is swapped by shift. An axis value other than 0 or 1 takes the event
    // without scrolling.
    if (m_iWheelAxis == 1)
        vertical = !shift;
    else if (m_iWheelAxis == 0)
        vertical = shift;
    else
        return true;
    // A positive delta moves back towards the top, but towards the right end when horizontal,
    // hence the opposite signs.
    if (vertical)
        setScrollOffset({m_iOffsetX, m_iOffsetY + step});
    else
        setScrollOffset({m_iOffsetX - step, m_iOffsetY});
    invalidate(0);
    return true;
}

bool ScrollablePaneControl::onEvent(uint32_t event, UIA::EventData* data)
{
    const bool base = Control::onEvent(event, data);
    switch (event) {
    case UIA::eEvtMouseButton: {
        auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
        if (!mouse || mouse->button != 1)
            return base;
        const bool shift = mouse->modifiers & UIA::eModShift;
        const bool command = mouse->modifiers & UIA::eModCommand;
        // Action 3 is the double click, treated as a press so that quick repeated clicks on a
        // track each page.
        if (mouse->action == 1 || mouse->action == 3)
            return LButtonDown({mouse->x, mouse->y}, shift, command);
        if (mouse->action == 2)
            return LButtonUp();
        return base;
    }
    case UIA::eEvtMouseMove: {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        return mouse ? MouseMove({mouse->x, mouse->y}, mouse->modifiers & UIA::eModShift) : base;
    }
    case UIA::eEvtMouseWheel: {
        auto* wheel = static_cast<UIA::MouseWheelEventData*>(data);
        if (wheel)
            MouseWheel(int16_t(wheel->delta), wheel->modifiers & UIA::eModShift, wheel->modifiers & UIA::eModCommand);
        return true;
    }
    case UIA::eEvtTimer:
        if (m_bRepeatActive)
            onRepeatTick();
        return base;
    case eTkCaptureLost:
        // A lost capture ends a drag or a paging repeat as a release would.
        LButtonUp();
        return base;
    default:
        return base;
    }
}

} // namespace QZ::XGL
