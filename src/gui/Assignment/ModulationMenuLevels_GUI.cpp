/*
 * Passes a menu level to the shared overlay styling, so both menus dress theirs alike.
 */
#include "src/gui/Assignment/ModulationMenuLevels_GUI.h"
#include "src/gui/OverlayMenuLook_GUI.h"

#include "xgl/src/Detail/StandardMenuControl_XGL.h"

namespace QZ::VANE::GUI {

void dressMenuLevel(QZ::XGL::DETAIL::StandardMenuControl& level)
{
    styleOverlayMenuLevel(level);
}

} // namespace QZ::VANE::GUI
