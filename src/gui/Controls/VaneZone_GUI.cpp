/*
 * Paints a flat area and, while looping is on, a second colour over part of its width; the setters
 * store their value and request a redraw, and onDraw reads it at the next paint.
 */
#include "src/gui/Controls/VaneZone_GUI.h"

#include "gp/src/Common/Region_GP.h"
#include "src/gui/Controls/ClipScope_GUI.h"

namespace QZ::VANE::GUI {

void VaneZone::setMinVal(float minimum)
{
    m_fMin = minimum;
    invalidate(0);
}

void VaneZone::setMaxVal(float maximum)
{
    m_fMax = maximum;
    invalidate(0);
}

void VaneZone::setMinMax(float minimum, float maximum)
{
    m_fMin = minimum;
    m_fMax = maximum;
    invalidate(0);
}

void VaneZone::setLoop(bool loop)
{
    m_bLoop = loop;
    invalidate(0);
}

void VaneZone::setPosition(const QZ::GP::Rect& rect)
{
    QZ::XGL::Control::setPosition(rect);
    invalidate(0);
}

bool VaneZone::onDraw(QZ::UIA::Picture& picture, const QZ::GP::Region& region)
{
    const bool drawn = QZ::XGL::Control::onDraw(picture, region);
    ClipScope clip(picture, region.getBounds());
    if (clip.isEmpty())
        return drawn;
    const QZ::GP::Rect& r = getPosition();
    picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_uColour);
    if (m_bLoop) {
        // The limits are fractions of the width: with x1 = 10, width 200 and limits 0.25 and 0.75
        // the zone runs from 60 to 160. Equal or swapped limits, which the setters accept, draw no
        // zone.
        const int32_t from = r.x1 + int32_t(float(r.getWidth()) * m_fMin);
        const int32_t to = r.x1 + int32_t(float(r.getWidth()) * m_fMax);
        if (to > from)
            picture.fillArea(from, r.y1, to - from, r.getHeight(), m_uZoneColour);
    }
    return drawn;
}

} // namespace QZ::VANE::GUI
