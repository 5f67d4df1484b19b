/*
 * Passes background settings on to one panel item and repaints the control when the item reports a
 * change. The item is set up in onInit and released in onDestroy, and drawing reads it without
 * changing it.
 */
#include "xgl/src/Controls/BackgroundPanelControl_XGL.h"

namespace QZ::XGL {

void BackgroundPanelControl::setBackgroundDrawMode(eDrawMode mode)
{
    if (m_background.setDrawMode(mode))
        invalidate(0);
}

void BackgroundPanelControl::setBackgroundPictureID(uint32_t id)
{
    // Compared before the call, which may store the new ID; the call stands first in the condition
    // so that it also runs for an unchanged ID.
    const bool changed = id != m_background.getPictureID();
    if (setPanelItemPictureID(m_background, id) || changed)
        invalidate(0);
}

void BackgroundPanelControl::setBackgroundColor(uint32_t color)
{
    if (m_background.setColor(color))
        invalidate(0);
}

void BackgroundPanelControl::setBackgroundPanelPropertiesFrom(const DETAIL::PanelItem& panel)
{
    if (m_background.setPanelPropertiesFrom(panel))
        invalidate(0);
}

void BackgroundPanelControl::setBackgroundExternalPicture(UIA::Picture* picture)
{
    m_background.setExternalPicture(picture);
    invalidate(0);
}

void BackgroundPanelControl::onInit(Form* form)
{
    Control::onInit(form);
    initPanelItem(m_background);
}

void BackgroundPanelControl::onDestroy()
{
    // Teardown mirrors onInit: the panel item is released before the base is torn down.
    deInitPanelItem(m_background);
    Control::onDestroy();
}

void BackgroundPanelControl::drawBackground(UIA::Picture& picture) const
{
    const GP::Rect& r = getPosition();
    m_background.draw(picture, r, 0, r);
}

} // namespace QZ::XGL
