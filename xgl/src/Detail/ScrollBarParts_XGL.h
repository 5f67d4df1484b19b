// Pieces both kinds of scroll bars draw and hit-test alike.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"

#include <cstdint>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL::DETAIL {

// A handle shorter than this is hit-tested as this long, centred on it.
constexpr int32_t kScrollHandleMinHitSpan = 16;

// A one-pixel frame along the rectangle's edges, its four corner pixels left out.
void drawOpenCornerFrame(UIA::Picture& picture, const GP::Rect& rect, uint32_t colour);

// The span [start, end) over which a handle from start to end is hit.
void getScrollHandleHitSpan(int32_t& start, int32_t& end);

// The anchor of a handle drag: where it began and the scroll position then.
struct ScrollDragAnchor {
    GP::Point start;
    GP::Point startOrigin;
    bool lastShift = false;
    bool zoom = false; // the drag asks for zoom steps instead of scrolling

    void begin(const GP::Point& at, const GP::Point& origin, bool shift, bool zoomDrag);
    // Re-anchors at the point and origin when shift changed outside a zoom
    // drag, so that the content does not jump; answers the distance dragged
    // along the bar (start minus point).
    int32_t follow(const GP::Point& at, const GP::Point& origin, bool shift, bool vertical);
};

// The scroll position after a handle drag of d pixels along a view of
// `view` pixels over `total` pixels of content, slowed by `factor`.
int32_t getDraggedOrigin(int32_t startOrigin, int32_t d, int32_t view, int32_t total, double factor);

// The relative zoom request of a zoom drag of d pixels along a view.
float getDragZoomRequest(int32_t d, int32_t view, bool shift);

} // namespace QZ::XGL::DETAIL
