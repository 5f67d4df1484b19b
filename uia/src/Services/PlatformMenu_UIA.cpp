/*
 * Keeps one process-wide list of menu pointers and answers searches by ID or by command over it.
 * An item names its sub-menu by ID, and that ID is resolved through the list at the moment of the
 * search. The list owns nothing, so a menu must be removed before it is destroyed. The current
 * menu bar is a separate pointer, with a built-in bar behind it when none is set.
 */
#include "uia/src/Services/PlatformMenu_UIA.h"

#include <algorithm>

namespace QZ::UIA::DETAIL {

namespace {

std::vector<PlatformMenu*>& knownMenus()
{
    static std::vector<PlatformMenu*> s_menus;
    return s_menus;
}

// Menus that name each other as sub-menus must not send the search round in
// circles.
constexpr int kMaxMenuDepth = 64;

} // namespace

bool PlatformMenu::findCommand(int32_t commandId, PlatformMenu*& menu, int& position)
{
    return findCommandIn(commandId, menu, position, 0);
}

bool PlatformMenu::findCommandIn(int32_t commandId, PlatformMenu*& menu, int& position, int depth)
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].subMenuId == 0 && m_items[i].commandId == commandId) {
            menu = this;
            position = int(i);
            return true;
        }
    }
    // The search starts at depth 0; at depth 64 a menu's own items are still compared, but it goes
    // no deeper.
    if (depth >= kMaxMenuDepth)
        return false;
    for (const PlatformMenuItem& item : m_items) {
        PlatformMenu* sub = item.subMenuId != 0 ? find(item.subMenuId) : nullptr;
        if (sub && sub->findCommandIn(commandId, menu, position, depth + 1))
            return true;
    }
    return false;
}

void PlatformMenu::insert(PlatformMenu* menu)
{
    auto& menus = knownMenus();
    std::erase(menus, menu);
    menus.push_back(menu);
}

void PlatformMenu::remove(PlatformMenu* menu)
{
    // Must come before the find below, so that a hit there means another menu with the same ID.
    std::erase(knownMenus(), menu);
    const int32_t id = menu->getId();
    if (!find(id))
        std::erase_if(getMenuBar().m_items, [id](const PlatformMenuItem& item) { return item.subMenuId == id; });
}

PlatformMenu* PlatformMenu::find(int32_t id)
{
    const auto& menus = knownMenus();
    const auto found =
        std::find_if(menus.rbegin(), menus.rend(), [id](const PlatformMenu* menu) { return menu->getId() == id; });
    return found == menus.rend() ? nullptr : *found;
}

namespace {

PlatformMenu& applicationMenuBar()
{
    static PlatformMenu s_bar(0, "");
    return s_bar;
}

PlatformMenu* s_pCurrentMenuBar = nullptr;

} // namespace

PlatformMenu& PlatformMenu::getMenuBar()
{
    return s_pCurrentMenuBar ? *s_pCurrentMenuBar : applicationMenuBar();
}

PlatformMenu* PlatformMenu::setCurrentMenuBar(PlatformMenu* bar)
{
    // Not null even when the application's own bar was current, so the result can be handed back
    // to restore it.
    PlatformMenu* previous = &getMenuBar();
    s_pCurrentMenuBar = bar;
    return previous;
}

bool PlatformMenu::isApplicationMenuBar(const PlatformMenu* bar) { return bar == &applicationMenuBar(); }

} // namespace QZ::UIA::DETAIL
