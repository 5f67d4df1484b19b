// Registers the preferences panel, its pages, the controller assignment
// editor with its rows and controls with the toolkit's class registries.
#pragma once

namespace QZ::VANE::GUI {

void registerAssignmentClasses();

} // namespace QZ::VANE::GUI
