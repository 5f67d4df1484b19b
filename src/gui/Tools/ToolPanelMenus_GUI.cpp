/*
 * Adds one command entry to a popup menu and recognises it later by its user ID, so its position
 * in the menu does not matter.
 */
#include "src/gui/Tools/ToolPanelMenus_GUI.h"

#include "xgl/src/Controls/PopupMenuControl_XGL.h"
#include "xgl/src/Detail/CommonMenuEntry_XGL.h"

namespace QZ::VANE::GUI {

namespace {

// Whether every index of the path names an entry of its level.
bool menuPathExists(const QZ::XGL::PopupMenuControl& menu, const QZ::XGL::DETAIL::tMenuIndexPath& path)
{
    QZ::XGL::DETAIL::tMenuIndexPath level;
    for (const int index : path) {
        // Starts at the top level with an empty path and goes one level deeper per index, so an
        // empty path passes and {2, 0} needs a third top entry with an entry below it.
        if (index < 0 || index >= menu.getNumEntries(level))
            return false;
        level.push_back(index);
    }
    return true;
}

} // namespace

void ToolPanelMenus::appendHide(QZ::XGL::PopupMenuControl& menu, const QZ::XGL::DETAIL::tMenuIndexPath& subMenu)
{
    auto* entry = new QZ::XGL::DETAIL::CommonMenuEntry("hide");
    entry->setUserID(kHideCommand);
    menu.appendEntry(menuPathExists(menu, subMenu) ? subMenu : QZ::XGL::DETAIL::tMenuIndexPath(), entry);
}

bool ToolPanelMenus::isHide(const QZ::XGL::DETAIL::tMenuIndexPath& chosen, const QZ::XGL::PopupMenuControl& menu)
{
    if (chosen.empty() || !menuPathExists(menu, chosen))
        return false;
    const QZ::XGL::DETAIL::MenuEntry* entry = menu.getMenuEntry(chosen);
    return entry != nullptr && entry->getUserID() == kHideCommand;
}

} // namespace QZ::VANE::GUI
