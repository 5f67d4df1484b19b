/*
 * Adds the pitch controls to the shared deck panel and switches the player's visibility. Tempo,
 * transpose and tune each have two controls polled under one parameter name, one from 9 to 11 and
 * one from 27 to 29.
 */
#include "src/components/TapeDeck1/TapeDeck1MidUI_COMP.h"

#include "src/gui/Bars/BarHost_GUI.h"
#include "src/gui/Controls/HintSelector_GUI.h"
#include "src/gui/Tools/ToolPanelLinks_GUI.h"

namespace QZ::VANE::COMP {

void TapeDeck1MidUI::registerParameterControls()
{
    // The pitch controls first, then the controls both decks share.
    for (const auto& [id, name] : {std::pair<unsigned, const char*>{9, "Tempo"}, {11, "Transpose"}, {10, "Tune"},
                                   {27, "Tempo"}, {28, "Transpose"}, {29, "Tune"}})
        connectPoller(id, name);
    TapeDeckMidUIBase::registerParameterControls();
}

bool TapeDeck1MidUI::init()
{
    const bool done = TapeDeckMidUIBase::init();
    // Runs after the base init; a control that is absent or of another type is skipped.
    for (unsigned id : {9u, 10u, 11u})
        if (auto* knob = dynamic_cast<QZ::VANE::GUI::HintSelector*>(getControl(id)))
            knob->setHintEnabled(false);
    return done;
}

void TapeDeck1MidUI::switchVisibility()
{
    // Without a rack view the switch does nothing.
    if (QZ::VANE::GUI::RackViewLink* rack = QZ::VANE::GUI::ToolPanelLinks::rackView(getDatabasePtr()))
        rack->switchPlayerVisibility();
}

} // namespace QZ::VANE::COMP
