// Registers the tool panels' own control classes by name: the tuner's
// strobe and note label and the tape decks' loop marker focus control.
#pragma once

namespace QZ::VANE::GUI {

void registerToolControls();

} // namespace QZ::VANE::GUI
