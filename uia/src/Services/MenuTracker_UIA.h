// The part of the menu service that shows a popup menu and lets the user
// choose from it. The toolkit registers the tracker that draws menus on
// the screen; without one (headless, tests) the scripted tracker answers.
#pragma once

#include <cstdint>
#include <functional>

namespace QZ::GP {
struct Point;
} // namespace QZ::GP

namespace QZ::UIA {

class WindowBase;

namespace DETAIL {

class PlatformMenu;

class MenuTracker {
public:
    virtual ~MenuTracker() = default;

    // Shows the menu with its sub-menus for the window, its top-left at a
    // screen position (null: at the mouse pointer), and returns once an item
    // is chosen or the menu is dismissed. Answers the menu word of the
    // chosen item (makeMenuWord), 0 when nothing was chosen. Only enabled
    // command items can be chosen.
    virtual uint32_t track(PlatformMenu& menu, WindowBase& window, const GP::Point* screenPosition) = 0;

    // What hears the end of a menu shown by open: the menu word of the
    // chosen item, 0 when the menu was dismissed or its window went.
    using tDone = std::function<void(uint32_t word)>;
    // Shows the menu as track does, without a loop of its own: the call
    // returns at once, whoever drives the main loop drives the menu, and
    // done hears its end (never from inside open on a display; a tracker
    // that needs no loop, as the scripted one, answers at once). The menus
    // of the tree must live until done is called or end is. One menu at a
    // time: a menu still open is dismissed first (its done hears 0).
    // Answers a ticket for end, 0 when nothing could be shown (done is then
    // never called).
    virtual uint32_t open(PlatformMenu& menu, WindowBase& window, const GP::Point* screenPosition, tDone done);
    // Ends the menu of the ticket without calling its done (its owner
    // goes); nothing when that menu has ended already.
    virtual void end(uint32_t ticket);

    // The registered tracker, else the scripted one.
    static MenuTracker& get();
    // Registers a tracker (null: none); answers the one registered before.
    static MenuTracker* set(MenuTracker* tracker);

    // The menu's ID in the high 16 bits, the item number (position + 1) in
    // the low 16.
    static uint32_t makeMenuWord(int32_t menuId, int position);
    static int32_t getMenuIdOf(uint32_t word) { return int16_t(word >> 16); }
    static int getPositionOf(uint32_t word) { return int(word & 0xFFFF) - 1; }
    // Whether the user can choose the item at the position: an enabled
    // command that is neither a separator nor a sub-menu.
    static bool isChoosable(const PlatformMenu& menu, int position);
};

} // namespace DETAIL
} // namespace QZ::UIA
