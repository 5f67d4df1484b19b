/*
 * Paints the band between the control's middle column and its handle, then calls the toolkit
 * selector's drawing, so the fill lies beneath whatever that paints.
 */
#include "src/gui/Controls/ColorFillSlider_GUI.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>

namespace QZ::VANE::GUI {

void ColorFillSlider::getFillSpan(int32_t& from, int32_t& to) const
{
    int32_t x = 0;
    int32_t y = 0;
    getSliderPosition(x, y);
    const QZ::GP::Rect& r = getPosition();
    int32_t centre = (r.x1 + r.x2) / 2;
    // A handle on the centre still fills one column.
    if (centre >= x)
        --centre;
    from = std::min(x, centre);
    to = std::max(x, centre);
}

void ColorFillSlider::onDraw(QZ::UIA::Picture& picture)
{
    int32_t from = 0;
    int32_t to = 0;
    getFillSpan(from, to);
    const QZ::GP::Rect& r = getPosition();
    picture.fillArea(from, r.y1, to - from, r.getHeight(), getBackgroundColor());
    QZ::XGL::SelectorControl::onDraw(picture);
}

} // namespace QZ::VANE::GUI
