/*
 * Handles the hide switch and hide menu entry of the small panel, and supplies the visibility
 * switch that the mid panel calls too.
 */
#include "src/components/Tuner/TunerCompSmallUI_COMP.h"

#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"

namespace QZ::VANE::COMP {

void TunerCompSmallUI::switchTunerVisibility(ComponentUI& panel)
{
    // The rack view is found through the panel's database. If there is none, the request is
    // dropped, yet callers still report the event as handled.
    if (QZ::VANE::GUI::RackViewLink* rack = QZ::VANE::GUI::ToolPanelLinks::rackView(panel.getDatabasePtr()))
        rack->switchTunerVisibility();
}

bool TunerCompSmallUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID == kHide) {
        switchTunerVisibility(*this);
        return true;
    }
    return ComponentUI::onEventControlData(controlID, data);
}

bool TunerCompSmallUI::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    // When the base refuses the menu, the hide entry is not added either.
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {0});
    return true;
}

bool TunerCompSmallUI::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    // The hide entry is tested first, so its path never reaches the base class.
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        switchTunerVisibility(*this);
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

} // namespace QZ::VANE::COMP
