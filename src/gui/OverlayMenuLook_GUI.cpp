/*
 * Gives one popup menu level the editor's overlay look, setting background, borders and
 * disabled-entry drawing on the level passed in.
 */
#include "src/gui/OverlayMenuLook_GUI.h"

namespace QZ::VANE::GUI {

void styleOverlayMenuLevel(QZ::XGL::PopupMenuControlBase::tMenuLevel& level)
{
    level.setBackgroundDrawMode(QZ::XGL::eDrawStretched);
    level.setBackgroundPictureID(kOverlayMenuPicture);
    level.setListDisabledColor(kOverlayMenuDisabledColor);
    level.setListDrawDisabledOnTop(true);
    level.setPaneBordersAll(kOverlayMenuBorders);
}

} // namespace QZ::VANE::GUI
