// Registers the component box's form classes ("ComponentBoxForm",
// "ComponentBox", "ComponentBoxReiter") and its info pane's control class
// ("ComponentBoxInfo") with the toolkit, so that the editor's form manager
// and the skin's forms make them by name.
#pragma once

namespace QZ::VANE::GUI {

void registerComponentBoxClasses();

} // namespace QZ::VANE::GUI
