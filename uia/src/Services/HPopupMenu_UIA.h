// A free-standing popup menu with a menu ID of its own; also the kind of
// menu that becomes a sub-menu. The layer's handlers record the command
// chosen while a popup tracks the mouse here.
#pragma once

#include "uia/src/Services/HMenu_UIA.h"

#include <functional>

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::UIA {

class EventTarget;
class WindowBase;

class HPopupMenu : public HMenu {
public:
    static constexpr int32_t kLastMenuId = 15999;

    HPopupMenu() = default;

    // Makes a new menu titled "HPopupMenu". Outside a temporary popup's
    // lifetime an ID that a live menu already uses is replaced by the next
    // free one after the last handed out (up to 15999; the wanted ID when
    // none is free). Returns the new menu.
    DETAIL::PlatformMenu* create(int wantedId);
    int32_t getMenuId() const { return m_nMenuId; }

    // Shows the menu for the window and returns the command chosen, -1 when
    // none was. Before it shows, the target (then the application) gets a
    // menu update 1202 for the menu; unless that is handled, a command
    // update 1201 for each command item, sub-menus in turn. The window gets
    // 1000007 (end mouse tracking) before the menu shows. With sendCommand
    // the chosen command goes to the target (then the application) as 1200.
    // point: the menu's top-left in the window's client coordinates; null
    // shows it at the mouse pointer. -1 at once without target or window.
    int run(EventTarget* target, WindowBase* window, bool sendCommand, GP::Point* point);

    // What hears the end of a menu shown by open: the command chosen, -1
    // when none was.
    using tDone = std::function<void(int command)>;
    // Shows the menu as run does, without a loop of its own: the call
    // returns at once, whoever drives the main loop drives the menu, and
    // done hears the command (after it went to the target when asked to).
    // The menu with its sub-menus, the target and the window must live
    // until done is called or the menu is ended (end). One such menu at a
    // time: one still open is dismissed first. Answers the ticket for end,
    // 0 when nothing could be shown (done is then never called).
    uint32_t open(EventTarget* target, WindowBase* window, bool sendCommand, GP::Point* point, tDone done);
    // Ends the menu of the ticket without calling its done; nothing when
    // that menu has ended already.
    static void end(uint32_t ticket);

    static void setSelectedCmdID(int command) { s_iSetSelectedCmdID = command; }
    static int getSelectedCmdID() { return s_iSetSelectedCmdID; }
    // Menu ID in the high 16 bits, item number in the low 16 bits.
    static void setSelectedMenuWord(int word) { s_iSetSelectedMenuWord = word; }
    static int getSelectedMenuWord() { return s_iSetSelectedMenuWord; }

    static bool s_bIsTempPopUp;
    static int32_t s_iLastMenuID;
    static int32_t s_iSetSelectedCmdID;
    static int32_t s_iSetSelectedMenuWord;

private:
    // Before the menu shows: the update pass and the end of mouse tracking;
    // the screen position of the point.
    GP::Point prepare(EventTarget& target, WindowBase& window, const GP::Point* point);
    // After it ended: the command of the menu word, sent when asked to.
    static int answer(uint32_t word, EventTarget& target, bool sendCommand);

    int32_t m_nMenuId = 0;
};

} // namespace QZ::UIA
