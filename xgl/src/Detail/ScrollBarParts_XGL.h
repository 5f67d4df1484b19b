// Pieces both kinds of scroll bars draw and hit-test alike.
#pragma once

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

} // namespace QZ::XGL::DETAIL
