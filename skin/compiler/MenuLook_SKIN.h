// The look of the editor's popup menus (the preset menus of the tool bar and
// the panels among them): the skin's font 1, light text, on a dark ground
// with a blue highlight, so that every entry reads at a contrast of at least
// 4.5:1. The editor installs it at start-up; the skin check measures it.
#pragma once

#include <cstdint>

namespace korvane_skin {

struct MenuLook {
    uint32_t font, background, selection, shadow, content;
};

inline constexpr MenuLook kMenuLook{1, 0xFF24272C, 0xFF34557F, 0xFF0F0F0F, 0xFF9AA0A8};

} // namespace korvane_skin
