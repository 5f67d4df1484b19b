// The "logo" picture kind: a gear's name set in a designed type.
#pragma once

#include "skin/compiler/SkinDraw_SKIN.h"

namespace korvane_skin {

// Draws the text key in the typeface file named by font (read from the
// palette's font folder), shrunk until it fits the frame, with a fill
// gradient (face to fill), an outline (edge), a drop shadow (dark) and a
// lit top edge; slant, widen, bold and spacing shape the letters.
void paintLogo(SkinFrame& f, SkinPalette& p);

} // namespace korvane_skin
