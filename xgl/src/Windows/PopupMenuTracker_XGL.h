// The menu tracker of a desktop: shows a platform menu tree as the
// toolkit's own popup menu (sub-menus cascading, separators, disabled and
// checked items) in a frameless popup window that holds the pointer, until
// an entry is chosen or the menu is dismissed (a click outside, Escape, the
// capture taken away, the window going). track runs the main loop nested
// until then (stand-alone programs); open returns at once and answers
// through a callback, so that an editor inside a host never stops the
// host's loop. The toolkit registers it at its start-up when the window
// system has a display.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/MenuTracker_UIA.h"

#include <cstdint>
#include <memory>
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

    PopupMenuTracker();
    ~PopupMenuTracker() override;

    uint32_t track(UIA::DETAIL::PlatformMenu& menu, UIA::WindowBase& window,
                   const GP::Point* screenPosition) override;
    // The menu's window goes at the main loop's next round after the end,
    // outside the window's own event; done is called then.
    uint32_t open(UIA::DETAIL::PlatformMenu& menu, UIA::WindowBase& window, const GP::Point* screenPosition,
                  tDone done) override;
    void end(uint32_t ticket) override;
    // Whether a menu shown by open is up.
    bool isOpen() const { return m_pOpen != nullptr; }
    // Ends the menu shown by open, if any, without an answer.
    void endOpen();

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

private:
    struct OpenMenu;
    // Takes the open menu of the ticket down; its done hears the answer
    // when asked to.
    void finish(uint32_t ticket, bool answer);

    std::unique_ptr<OpenMenu> m_pOpen;
    uint32_t m_uLastTicket = 0;
};

} // namespace QZ::XGL
