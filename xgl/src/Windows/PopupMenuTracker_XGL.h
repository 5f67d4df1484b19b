// The menu tracker of a desktop: shows a platform menu tree as the
// toolkit's own popup menu (sub-menus cascading, separators, disabled and
// checked items) in a frameless popup window that holds the pointer, and
// runs the main loop nested until an entry is chosen or the menu is
// dismissed (a click outside, Escape, the capture taken away). The toolkit
// registers it at its start-up when the window system has a display.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/MenuTracker_UIA.h"

#include <cstdint>
#include <vector>

namespace QZ::XGL {

class PopupMenu;

class PopupMenuTracker : public UIA::DETAIL::MenuTracker {
public:
    // Which platform menu a toolkit menu shows.
    struct tMenuOrigin {
        const PopupMenu* shown = nullptr;
        int32_t menuId = 0;
    };
    using tMenuOrigins = std::vector<tMenuOrigin>;

    // Menus that name each other as sub-menus stop at this depth.
    static constexpr int kMaxMenuDepth = 16;

    uint32_t track(UIA::DETAIL::PlatformMenu& menu, UIA::WindowBase& window,
                   const GP::Point* screenPosition) override;

    // Fills an empty toolkit menu with the platform menu's items, one entry
    // per item in order (so that entry index and item position agree), and
    // records which platform menu every toolkit menu of the tree shows.
    static void fillMenu(PopupMenu& shown, const UIA::DETAIL::PlatformMenu& menu, tMenuOrigins& origins);
    // The menu word of an entry chosen in a toolkit menu of the tree; 0 when
    // the item cannot be chosen.
    static uint32_t getMenuWord(const tMenuOrigins& origins, const PopupMenu* chosenIn, int32_t index);
    // The room the menu needs with every sub-menu open, the menu's top-left
    // at (0, 0) and each sub-menu beside its entry.
    static GP::Point getCascadeExtent(const PopupMenu& menu);
};

} // namespace QZ::XGL
