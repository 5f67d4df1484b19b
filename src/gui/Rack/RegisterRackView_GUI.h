// Registers the rack view's form class ("Rack") with the toolkit, so that
// the form manager makes its rack member form from it.
#pragma once

namespace QZ::VANE::GUI {

void registerRackViewClasses();

} // namespace QZ::VANE::GUI
