// Registers the product's control classes with the toolkit's control
// registry and the bars' form classes ("ToolBar", "StatusBar") with the
// form registry, under their class IDs, so that skin forms place them by
// name, and the in-application drag format of modulation connections.
#pragma once

namespace QZ::VANE::GUI {

void registerVaneControls();
// Frees what the controls keep for the whole process (the knobs' ghost
// pictures).
void deInitVaneControls();

} // namespace QZ::VANE::GUI
