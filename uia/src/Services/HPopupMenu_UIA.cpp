/*
 * Runs popup menus: registers a menu under an ID, has its items brought up to date through events,
 * lets MenuTracker track it, and turns the resulting menu word into a command ID. run returns that
 * command directly, while open returns a ticket and passes the command to a callback. Both go
 * through prepare and answer, which share the static selection: prepare clears it, and answer
 * reads what was recorded since.
 */
#include "uia/src/Services/HPopupMenu_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/MenuTracker_UIA.h"
#include "uia/src/Services/PlatformMenu_UIA.h"
#include "uia/src/Services/WindowBase_UIA.h"

#include <memory>

namespace QZ::UIA {

using DETAIL::MenuTracker;
using DETAIL::PlatformMenu;

bool HPopupMenu::s_bIsTempPopUp = false;
int32_t HPopupMenu::s_iLastMenuID = 1;
int32_t HPopupMenu::s_iSetSelectedCmdID = 0;
int32_t HPopupMenu::s_iSetSelectedMenuWord = 0;

namespace {

// Menus that name each other as sub-menus must not send the update pass
// round in circles.
constexpr int kMaxPopupUpdateDepth = 64;

// To the target, then to the application when the target does not handle it.
bool sendToTargetOrApplication(EventTarget& target, uint32_t event, EventData& data)
{
    if (target.sendEvent(event, &data))
        return true;
    Application* app = Application::getApplication();
    return app && app->sendEvent(event, &data);
}

void updatePopupMenu(HMenu& menu, EventTarget& target, int depth)
{
    // A handler that answers this event takes over the whole menu, so its items are not asked one
    // by one.
    CommandUpdateEventData menuUpdate(0xFFFFFFFF, &menu);
    if (sendToTargetOrApplication(target, eEvtMenuUpdate, menuUpdate))
        return;
    // The count is read again each round, because a handler may change the menu.
    for (int position = 0; position < menu.getItemCount(); ++position) {
        switch (menu.getItemTypeAt(position)) {
        case HMenu::eCommandItem: {
            CommandUpdateEventData update(uint32_t(menu.getCmdIdAt(position)), &menu);
            sendToTargetOrApplication(target, eEvtCommandUpdate, update);
            break;
        }
        case HMenu::eSubMenuItem: {
            HMenu sub = menu.getHSubMenuAt(position);
            // The popup itself is depth 0, so sub-menus are followed down to depth 64.
            if (sub.getHandle() && depth < kMaxPopupUpdateDepth)
                updatePopupMenu(sub, target, depth + 1);
            break;
        }
        default:
            break;
        }
    }
}

// The item the menu word names; null when there is none.
const DETAIL::PlatformMenuItem* itemOfMenuWord(uint32_t word)
{
    // The word carries an ID and a position, not a pointer, so the menu must still be registered
    // and the position is checked against its present list.
    const PlatformMenu* menu = PlatformMenu::find(MenuTracker::getMenuIdOf(word));
    const int position = MenuTracker::getPositionOf(word);
    if (!menu || position < 0 || position >= int(menu->getItems().size()))
        return nullptr;
    return &menu->getItems()[size_t(position)];
}

// Raised while a popup menu tracks: the layer's command handler records a
// chosen command instead of executing it.
struct PopupGuard {
    // A count rather than a flag, so that one popup ending does not lower the guard of another.
    PopupGuard() { ++HMenu::s_guardPopupMenu; }
    ~PopupGuard() { --HMenu::s_guardPopupMenu; }
    PopupGuard(const PopupGuard&) = delete;
    PopupGuard& operator=(const PopupGuard&) = delete;
};

} // namespace

PlatformMenu* HPopupMenu::create(int wantedId)
{
    int32_t id = wantedId;
    // With s_bIsTempPopUp set, the wanted ID is used even if it is taken. Otherwise a taken ID
    // gives way to the next free one after s_iLastMenuID; from 1 the search starts at 2. If none
    // is free up to kLastMenuId, the wanted ID stays.
    if (!s_bIsTempPopUp && PlatformMenu::find(id)) {
        for (int32_t candidate = s_iLastMenuID + 1; candidate > 0 && candidate <= kLastMenuId; ++candidate) {
            if (!PlatformMenu::find(candidate)) {
                id = candidate;
                s_iLastMenuID = candidate;
                break;
            }
        }
    }
    m_pMenu = new PlatformMenu(id, "HPopupMenu");
    PlatformMenu::insert(m_pMenu);
    m_nMenuId = id;
    m_bMenuBar = false;
    m_nItemCount = 0;
    return m_pMenu;
}

GP::Point HPopupMenu::prepare(EventTarget& target, WindowBase& window, const GP::Point* point)
{
    GP::Point screen;
    if (point) {
        screen = *point;
        window.toScreen(screen);
    }
    PlatformMenu::insert(m_pMenu);
    // The next search for a free ID starts at 2 again.
    s_iLastMenuID = 1;
    updatePopupMenu(*this, target, 0);
    window.sendEvent(eEvtCancelTracking, nullptr);

    // Cleared after the update events and before tracking, so that a choice left from an earlier
    // popup is not taken for this one's.
    s_iSetSelectedCmdID = 0;
    s_iSetSelectedMenuWord = 0;
    return screen;
}

int HPopupMenu::answer(uint32_t word, EventTarget& target, bool sendCommand)
{
    // The menu service records the chosen item as the layer's command
    // handler does while a popup runs.
    if (const DETAIL::PlatformMenuItem* item = itemOfMenuWord(word)) {
        s_iSetSelectedMenuWord = int32_t(word);
        s_iSetSelectedCmdID = item->commandId;
    }

    int command = 0;
    // A word of 0 names no item, but a command may have been recorded while the guard was up, and
    // that one is taken. In the other branch the named item decides: with command ID 42, both the
    // result and s_iSetSelectedCmdID become 42.
    if (word == 0 || s_bUseAppMenuBar) {
        command = s_iSetSelectedCmdID;
    } else {
        s_iSetSelectedCmdID = 0;
        s_iSetSelectedMenuWord = 0;
        if (const DETAIL::PlatformMenuItem* item = itemOfMenuWord(word))
            s_iSetSelectedCmdID = command = item->commandId;
    }
    // Both 0 and -1 stand for no command: nothing is sent, and the caller gets -1 in either case.
    if (sendCommand && command != 0 && command != -1) {
        CommandExecuteEventData execute{uint32_t(command)};
        sendToTargetOrApplication(target, eEvtCommand, execute);
    }
    return command == 0 ? -1 : command;
}

int HPopupMenu::run(EventTarget* target, WindowBase* window, bool sendCommand, GP::Point* point)
{
    if (!target || !window || !m_pMenu)
        return -1;
    // Raised before prepare and lowered on return, so the update events and the final command are
    // also sent with the guard up.
    PopupGuard guard;
    const GP::Point screen = prepare(*target, *window, point);
    const uint32_t word = MenuTracker::get().track(*m_pMenu, *window, point ? &screen : nullptr);
    return answer(word, *target, sendCommand);
}

uint32_t HPopupMenu::open(EventTarget* target, WindowBase* window, bool sendCommand, GP::Point* point, tDone done)
{
    if (!target || !window || !m_pMenu)
        return 0;
    // The guard stands while the menu is up: commands the layer handles
    // meanwhile are recorded, as while run tracks.
    auto guard = std::make_shared<PopupGuard>();
    const GP::Point screen = prepare(*target, *window, point);
    // The callback keeps this object and the target as plain pointers, so both must outlive the
    // open menu. If it is destroyed without being called, its share of the guard goes with it.
    return MenuTracker::get().open(*m_pMenu, *window, point ? &screen : nullptr,
                                   [guard, target, sendCommand, done = std::move(done)](uint32_t word) mutable {
                                       const int command = answer(word, *target, sendCommand);
                                       // Given up after the command is sent and before done runs.
                                       guard.reset();
                                       if (done)
                                           done(command);
                                   });
}

void HPopupMenu::end(uint32_t ticket) { MenuTracker::get().end(ticket); }

} // namespace QZ::UIA
