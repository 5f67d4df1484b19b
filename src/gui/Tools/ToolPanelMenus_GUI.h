// The "hide" entry that the tool panels add to the panel's context menu:
// choosing it hides the tool in the rack view, as the panel's hide switch
// does.
#pragma once

#include "xgl/src/Detail/MenuIndexPath_XGL.h"

#include <cstdint>

namespace QZ::XGL {
class PopupMenuControl;
}

namespace QZ::VANE::GUI {

class ToolPanelMenus {
public:
    // The user ID of the entry.
    static constexpr uint32_t kHideCommand = 10;

    ToolPanelMenus() = delete;

    // Appends "hide" under the sub-menu at the path ({} for the top level);
    // at the top level when the menu has no such sub-menu.
    static void appendHide(QZ::XGL::PopupMenuControl& menu, const QZ::XGL::DETAIL::tMenuIndexPath& subMenu);
    // Whether the chosen entry is the "hide" entry.
    static bool isHide(const QZ::XGL::DETAIL::tMenuIndexPath& chosen, const QZ::XGL::PopupMenuControl& menu);
};

} // namespace QZ::VANE::GUI
