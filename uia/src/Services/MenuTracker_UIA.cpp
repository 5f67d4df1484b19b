/*
 * Supplies the parts of menu tracking that don't depend on the display: the choice of tracker, the
 * packing of menu words, and a default open built on the blocking track.
 */
#include "uia/src/Services/MenuTracker_UIA.h"

#include "uia/src/Headless/MenuTrackerHeadless_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"

namespace QZ::UIA::DETAIL {

namespace {

MenuTracker* s_pRegisteredMenuTracker = nullptr;

} // namespace

uint32_t MenuTracker::open(PlatformMenu& menu, WindowBase& window, const GP::Point* screenPosition, tDone done)
{
    static uint32_t s_uLastTicket = 0;
    // Skips 0 when the counter wraps, since 0 tells the caller that nothing was shown.
    const uint32_t ticket = ++s_uLastTicket == 0 ? ++s_uLastTicket : s_uLastTicket;
    const uint32_t word = track(menu, window, screenPosition);
    if (done)
        done(word);
    return ticket;
}

// Nothing is left to end: the default open returns after its menu is over.
void MenuTracker::end(uint32_t) {}

MenuTracker& MenuTracker::get()
{
    return s_pRegisteredMenuTracker ? *s_pRegisteredMenuTracker : MenuTrackerHeadless::getDefault();
}

MenuTracker* MenuTracker::set(MenuTracker* tracker)
{
    MenuTracker* previous = s_pRegisteredMenuTracker;
    s_pRegisteredMenuTracker = tracker;
    return previous;
}

uint32_t MenuTracker::makeMenuWord(int32_t menuId, int position)
{
    // Menu 5, position 2 gives 0x00050003; adding 1 keeps the first item's low half from being 0.
    return uint32_t(uint16_t(menuId)) << 16 | uint32_t(uint16_t(position + 1));
}

bool MenuTracker::isChoosable(const PlatformMenu& menu, int position)
{
    const auto& items = menu.getItems();
    if (position < 0 || position >= int(items.size()))
        return false;
    const PlatformMenuItem& item = items[size_t(position)];
    return item.enabled && item.subMenuId == 0 && item.text != "-";
}

} // namespace QZ::UIA::DETAIL
