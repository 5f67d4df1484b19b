/*
 * Adds the transfer control to the shared deck panel and switches the second player's visibility.
 * Controls other than kTransfer go on to the base panel.
 */
#include "src/components/TapeDeck2/TapeDeck2MidUI_COMP.h"

#include "src/components/TapeDeck2/TapeDeck2AudioData_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"

namespace QZ::VANE::COMP {

bool TapeDeck2MidUI::onEventControlData(unsigned controlID, QZ::XGL::ControlEventData* data)
{
    if (controlID != kTransfer)
        return TapeDeckMidUIBase::onEventControlData(controlID, data);
    // Held until the transfer returns, as the deck pointer is in use that long.
    QZ::VANE::AUDIO::RackBlocker blocker;
    if (auto* deck = dynamic_cast<TapeDeck2AudioData*>(getAudioData(blocker)))
        deck->transferToTapeDeck1();
    // Counts as handled even when no deck was found, so the base never sees this control.
    return true;
}

void TapeDeck2MidUI::switchVisibility()
{
    if (QZ::VANE::GUI::RackViewLink* rack = QZ::VANE::GUI::ToolPanelLinks::rackView(getDatabasePtr()))
        rack->switchSecondPlayerVisibility();
}

} // namespace QZ::VANE::COMP
