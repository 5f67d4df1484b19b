/*
 * Keeps one pair of panels for all cell views, loaded and released by a count of live views, and
 * draws them clipped.
 */
#include "src/gui/Browser/VanePMToolBox_GUI.h"

#include "xgl/src/Controls/Control_XGL.h"

namespace QZ::VANE::GUI {

QZ::XGL::DETAIL::PanelItem VanePMToolBox::s_aSelectedPresetBackground;
QZ::XGL::DETAIL::PanelItem VanePMToolBox::s_aUnSelectedPresetPowder;
int VanePMToolBox::s_iInitCount = 0;

void VanePMToolBox::onInitView(QZ::XGL::Control& view)
{
    if (s_iInitCount == 0) {
        view.initPanelItem(s_aSelectedPresetBackground);
        view.initPanelItem(s_aUnSelectedPresetPowder);
        view.setPanelItemPictureID(s_aSelectedPresetBackground, VanePMToolBoxBase::getActivePresetBG());
        s_aSelectedPresetBackground.setDrawMode(QZ::XGL::eDrawStretched);
        s_aUnSelectedPresetPowder.setDrawMode(QZ::XGL::eDrawColor);
        s_aUnSelectedPresetPowder.setColor(kVeilColor);
    }
    ++s_iInitCount;
}

void VanePMToolBox::onDestroyView(QZ::XGL::Control& view)
{
    // A destroy without a matching init must not push the count below zero, or the next view would
    // skip loading.
    if (s_iInitCount <= 0)
        return;
    if (--s_iInitCount == 0) {
        view.deInitPanelItem(s_aSelectedPresetBackground);
        view.deInitPanelItem(s_aUnSelectedPresetPowder);
    }
}

void VanePMToolBox::drawPanel(const QZ::XGL::DETAIL::PanelItem& panel, QZ::UIA::Picture& picture,
                              const QZ::GP::Rect& r)
{
    QZ::GP::Rect clip = picture.isClipping() ? r.intersection(picture.getClipRect()) : r;
    if (clip.isEmpty())
        return;
    // The panel gets the full rectangle beside the clip, so a partial redraw doesn't squeeze the
    // stretched picture into the visible part.
    panel.draw(picture, r, 0, clip);
}

} // namespace QZ::VANE::GUI
