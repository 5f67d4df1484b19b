#include "xgl/src/Detail/ScrollBarParts_XGL.h"

#include "uia/src/Services/Picture_UIA.h"

namespace QZ::XGL::DETAIL {

void drawOpenCornerFrame(UIA::Picture& picture, const GP::Rect& r, uint32_t colour)
{
    picture.drawLineH(r.x1 + 1, r.y1, r.getWidth() - 2, colour);
    picture.drawLineH(r.x1 + 1, r.y2 - 1, r.getWidth() - 2, colour);
    picture.drawLineV(r.x1, r.y1 + 1, r.getHeight() - 2, colour);
    picture.drawLineV(r.x2 - 1, r.y1 + 1, r.getHeight() - 2, colour);
}

void getScrollHandleHitSpan(int32_t& start, int32_t& end)
{
    if (end - start < kScrollHandleMinHitSpan) {
        end = (start + end + kScrollHandleMinHitSpan) / 2;
        start = end - kScrollHandleMinHitSpan;
    }
}

} // namespace QZ::XGL::DETAIL
