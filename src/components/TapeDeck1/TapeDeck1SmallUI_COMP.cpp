/*
 * Switches the player's visibility through the rack view found for the panel's database, and does
 * nothing when there is no such view.
 */
#include "src/components/TapeDeck1/TapeDeck1SmallUI_COMP.h"

#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"

namespace QZ::VANE::COMP {

void TapeDeck1SmallUI::switchVisibility()
{
    if (QZ::VANE::GUI::RackViewLink* rack = QZ::VANE::GUI::ToolPanelLinks::rackView(getDatabasePtr()))
        rack->switchPlayerVisibility();
}

} // namespace QZ::VANE::COMP
