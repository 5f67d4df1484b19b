// The look every level of the two modulation menus shares: the overlay
// background picture stretched behind it and 8-pixel pane borders.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {
class StandardMenuControl;
}

namespace QZ::VANE::GUI {

// The skin's overlay and menu background.
constexpr uint32_t kOverlayBackgroundPicture = 919;
constexpr int kMenuPaneBorder = 8;

void dressMenuLevel(QZ::XGL::DETAIL::StandardMenuControl& level);

} // namespace QZ::VANE::GUI
