/*
 * Runs the small panel, and holds two static helpers that the full panel uses too: finding the
 * audio unit and switching the metronome's visibility in the rack. The hide control and the hide
 * entry of the context menu both end in that switch, and other events go on to ComponentUI. The
 * timer polls the unit for its beat.
 */
#include "src/components/Metronom/MetronomSmallUI_COMP.h"

#include "src/components/Framework/Component_COMP.h"
#include "src/components/Metronom/MetronomAU_COMP.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"
#include "src/gui/Tools/ToolPanelMenus_GUI.h"

#include <string>

namespace QZ::VANE::COMP {

MetronomAU* MetronomSmallUI::audioOf(const ComponentUI& panel)
{
    // The cast also gives null when the component has no audio part or one of another type, so
    // callers need just one null check.
    return panel.getComponent() != nullptr ? dynamic_cast<MetronomAU*>(panel.getComponent()->getAudio()) : nullptr;
}

void MetronomSmallUI::switchMetronomVisibility(ComponentUI& panel)
{
    // Without a rack view for the panel's database the request has no effect.
    if (QZ::VANE::GUI::RackViewLink* rack = QZ::VANE::GUI::ToolPanelLinks::rackView(panel.getDatabasePtr()))
        rack->switchMetronomVisibility();
}

bool MetronomSmallUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID == kHide) {
        switchMetronomVisibility(*this);
        return true;
    }
    return ComponentUI::onEventControlData(controlID, data);
}

bool MetronomSmallUI::fillContextMenu(QZ::XGL::PopupMenuControl& menu, const QZ::GP::Point& point)
{
    if (!ComponentUI::fillContextMenu(menu, point))
        return false;
    QZ::VANE::GUI::ToolPanelMenus::appendHide(menu, {});
    return true;
}

bool MetronomSmallUI::onContextMenuCommand(const std::list<int>& path, const QZ::XGL::PopupMenuControl& menu)
{
    if (QZ::VANE::GUI::ToolPanelMenus::isHide(path, menu)) {
        switchMetronomVisibility(*this);
        return true;
    }
    return ComponentUI::onContextMenuCommand(path, menu);
}

bool MetronomSmallUI::onTimer(unsigned timerID)
{
    if (MetronomAU* audio = audioOf(*this)) {
        const int beat = audio->getCurrentBeat();
        // The label is rewritten only when the beat has moved, not on every tick.
        if (beat != m_nLastBeat) {
            m_nLastBeat = beat;
            setLabelText(kBeat, std::to_string(beat));
        }
    }
    return ComponentUI::onTimer(timerID);
}

} // namespace QZ::VANE::COMP
