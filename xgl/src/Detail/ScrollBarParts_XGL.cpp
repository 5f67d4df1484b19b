/*
 * Draws and measures scroll bar parts and turns handle drags into scroll positions or zoom
 * requests. ScrollDragAnchor::begin must run before follow, whose distance suits the d of both
 * drag functions.
 */
#include "xgl/src/Detail/ScrollBarParts_XGL.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <climits>

namespace QZ::XGL::DETAIL {

void drawOpenCornerFrame(UIA::Picture& picture, const GP::Rect& r, uint32_t colour)
{
    // x2 and y2 are exclusive: a width of 10 gives a line of 8 pixels, starting one pixel in.
    picture.drawLineH(r.x1 + 1, r.y1, r.getWidth() - 2, colour);
    picture.drawLineH(r.x1 + 1, r.y2 - 1, r.getWidth() - 2, colour);
    picture.drawLineV(r.x1, r.y1 + 1, r.getHeight() - 2, colour);
    picture.drawLineV(r.x2 - 1, r.y1 + 1, r.getHeight() - 2, colour);
}

void getScrollHandleHitSpan(int32_t& start, int32_t& end)
{
    if (end - start < kScrollHandleMinHitSpan) {
        // A handle from 10 to 16 becomes 5 to 21, still centred on 13.
        end = (start + end + kScrollHandleMinHitSpan) / 2;
        start = end - kScrollHandleMinHitSpan;
    }
}

void ScrollDragAnchor::begin(const GP::Point& at, const GP::Point& origin, bool shift, bool zoomDrag)
{
    start = at;
    startOrigin = origin;
    lastShift = shift;
    zoom = zoomDrag;
}

int32_t ScrollDragAnchor::follow(const GP::Point& at, const GP::Point& origin, bool shift, bool vertical)
{
    // The move that re-anchors answers a distance of 0.
    if (shift != lastShift && !zoom) {
        start = at;
        startOrigin = origin;
    }
    lastShift = shift;
    return vertical ? start.y - at.y : start.x - at.x;
}

int32_t getDraggedOrigin(int32_t startOrigin, int32_t d, int32_t view, int32_t total, double factor)
{
    if (view <= 0)
        return startOrigin; // nothing shown: nothing to drag against
    // With 100 of 400 pixels shown the share is 0.25, so 10 pixels at factor 1 scroll by 40.
    const double share = total > view ? double(view) / double(total) : 1.0;
    // Clamped as a double, because converting an out-of-range value to int32_t is undefined.
    return int32_t(std::clamp(startOrigin + d / share * factor, double(INT32_MIN), double(INT32_MAX)));
}

float getDragZoomRequest(int32_t d, int32_t view, bool shift)
{
    // 50 pixels along a view of 200 ask for 0.25, or 0.0125 with shift.
    return view > 0 ? float(d) / float(view) * (shift ? 0.05f : 1.0f) : 0.0f;
}

} // namespace QZ::XGL::DETAIL
