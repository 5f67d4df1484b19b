/*
 * Handles the hide switch, the context menu and file drops for a small deck panel. The hide
 * control and the menu's hide entry both end in switchVisibility(), which the concrete panel
 * supplies; other events and commands go on to ComponentUI. A drop is received by the mid panel
 * class's receiveDrop().
 */
#include "src/components/TapeDeck/TapeDeckSmallUIBase_COMP.h"

#include "src/components/TapeDeck/TapeDeckMidUIBase_COMP.h"
#include "src/gui/Tools/ToolPanelDrops_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"

namespace QZ::VANE::COMP {

bool TapeDeckSmallUIBase::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID == kHide) {
        switchVisibility();
        return true;
    }
    return ComponentUI::onEventControlData(controlID, data);
}

bool TapeDeckSmallUIBase::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    // When the base refuses the menu, no hide entry is added.
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {0});
    return true;
}

bool TapeDeckSmallUIBase::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        switchVisibility();
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

bool TapeDeckSmallUIBase::onDragDropRequest(QZ::UIA::DragDropRequestEventData* data)
{
    // The null test must come first, as the call dereferences the data.
    return data != nullptr && QZ::VANE::GUI::ToolPanelDrops::acceptFileNames(*data, this);
}

bool TapeDeckSmallUIBase::onDragDropReceive(QZ::UIA::DragDropReceiveEventData* data)
{
    return TapeDeckMidUIBase::receiveDrop(*this, data);
}

} // namespace QZ::VANE::COMP
