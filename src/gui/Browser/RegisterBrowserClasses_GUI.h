// Registers the preset browser's form class "PresetManagerForm" (the
// product's form) and the browser's base and product control classes.
#pragma once

namespace QZ::VANE::GUI {

void registerBrowserClasses();

} // namespace QZ::VANE::GUI
