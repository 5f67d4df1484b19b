// Draws a skin form offscreen, exactly as a window would: the form created
// through the toolkit from the resources of the current module, its
// pictures and fonts from the picture and font lists its screen uses.
#pragma once

#include <cstdint>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace korvane_skin {

// The about box and the splash (forms from 10000 up) use lists 10000; the
// editor's forms use lists 1.
uint32_t skinListFor(uint32_t formID);

// Resizes target to the form and draws the form with its controls; false
// when the form or its lists cannot be loaded. Needs the region pool
// (GP::Region::init) and the control classes registered.
bool renderSkinForm(uint32_t formID, QZ::UIA::Picture& target);

} // namespace korvane_skin
