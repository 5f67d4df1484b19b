// The look of every menu the editor pops up over its forms (a panel's
// right-click menu, the knobs' control menus, the modulator menus): the
// skin's overlay background picture stretched behind the entries, pane
// borders, and disabled entries in a pale colour drawn on top. The overlay
// font is light, so a level without this look would be unreadable.
#pragma once

#include "xgl/src/Controls/PopupMenuControlBase_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

constexpr uint32_t kOverlayMenuPicture = 919;
constexpr uint32_t kOverlayMenuDisabledColor = 0x96F7F4EF;
constexpr int kOverlayMenuBorders = 8;

void styleOverlayMenuLevel(QZ::XGL::PopupMenuControlBase::tMenuLevel& level);

} // namespace QZ::VANE::GUI
