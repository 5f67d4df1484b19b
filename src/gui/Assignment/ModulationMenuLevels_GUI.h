// Every level of the two modulation menus has the editor's overlay menu look.
#pragma once

#include "src/gui/OverlayMenuLook_GUI.h"

namespace QZ::XGL::DETAIL {
class StandardMenuControl;
}

namespace QZ::VANE::GUI {

void dressMenuLevel(QZ::XGL::DETAIL::StandardMenuControl& level);

} // namespace QZ::VANE::GUI
