/*
 * Plays back queued choices in place of a user. Each track call records what was shown, takes one
 * step off the front and turns it into a menu word, or into 0 when nothing was chosen.
 */
#include "uia/src/Headless/MenuTrackerHeadless_UIA.h"

#include "uia/src/Services/PlatformMenu_UIA.h"

namespace QZ::UIA::DETAIL {

MenuTrackerHeadless& MenuTrackerHeadless::getDefault()
{
    static MenuTrackerHeadless s_tracker;
    return s_tracker;
}

void MenuTrackerHeadless::chooseCommand(int32_t commandId)
{
    tStep step;
    step.kind = tStep::eCommand;
    step.commandId = commandId;
    m_steps.push_back(step);
}

void MenuTrackerHeadless::choosePath(std::vector<int> positions)
{
    tStep step;
    step.kind = tStep::ePath;
    step.path = std::move(positions);
    m_steps.push_back(step);
}

void MenuTrackerHeadless::dismiss() { m_steps.push_back(tStep()); }

void MenuTrackerHeadless::reset()
{
    m_steps.clear();
    m_shown.clear();
}

uint32_t MenuTrackerHeadless::track(PlatformMenu& menu, WindowBase&, const GP::Point* screenPosition)
{
    tShown shown;
    shown.menuId = menu.getId();
    shown.atPointer = screenPosition == nullptr;
    if (screenPosition)
        shown.position = *screenPosition;
    // Recorded before the steps are looked at, so a popup that gets dismissed for lack of a step
    // still shows up in getShown.
    m_shown.push_back(shown);

    if (m_steps.empty())
        return 0;
    // Copied because pop_front destroys the queued element.
    const tStep step = m_steps.front();
    m_steps.pop_front();
    switch (step.kind) {
    case tStep::eCommand:
        return chooseByCommand(menu, step.commandId);
    case tStep::ePath:
        return chooseByPath(menu, step.path);
    case tStep::eDismiss:
        break;
    }
    return 0;
}

uint32_t MenuTrackerHeadless::chooseByCommand(PlatformMenu& menu, int32_t commandId)
{
    PlatformMenu* holder = nullptr;
    int position = -1;
    // holder is the menu that really contains the item, possibly a sub-menu, so the word carries
    // its ID and not that of the menu shown.
    if (!menu.findCommand(commandId, holder, position) || !isChoosable(*holder, position))
        return 0;
    return makeMenuWord(holder->getId(), position);
}

uint32_t MenuTrackerHeadless::chooseByPath(PlatformMenu& menu, const std::vector<int>& path)
{
    PlatformMenu* current = &menu;
    // All positions but the last must name items with a sub-menu. Path {2, 0} enters the sub-menu
    // of the third item and picks its first item; a position out of range or a missing sub-menu
    // gives 0.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const auto& items = current->getItems();
        if (path[i] < 0 || path[i] >= int(items.size()))
            return 0;
        const int32_t subMenuId = items[size_t(path[i])].subMenuId;
        current = subMenuId != 0 ? PlatformMenu::find(subMenuId) : nullptr;
        if (!current)
            return 0;
    }
    // The empty check must come first, since back() on an empty vector is undefined.
    if (path.empty() || !isChoosable(*current, path.back()))
        return 0;
    return makeMenuWord(current->getId(), path.back());
}

} // namespace QZ::UIA::DETAIL
