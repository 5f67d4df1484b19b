// The application's menu bar wrapper.
#pragma once

#include "uia/src/Services/HMenu_UIA.h"

namespace QZ::UIA {

class HMenuBar : public HMenu {
public:
    static constexpr int32_t kApplicationMenuId = -28673;

    HMenuBar() = default;

    // Clears the menu bar and takes it as the handle.
    int create();
    // The application menu (created with the title 0xF0 before the menu
    // with ID 1, or at the end, when it does not exist yet).
    static HMenu getApplicationMenu();
};

} // namespace QZ::UIA
