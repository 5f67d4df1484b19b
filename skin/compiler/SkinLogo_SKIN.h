// The "logo" picture kind: a gear's name set in a designed type; small
// labels set into other pictures.
#pragma once

#include "skin/compiler/SkinDraw_SKIN.h"

namespace korvane_skin {

// Draws the text key in the typeface file named by font (read from the
// palette's font folder), shrunk until it fits the frame, with a fill
// gradient (face to fill), an outline (edge), a drop shadow (dark) and a
// lit top edge; slant, widen, bold and spacing shape the letters.
void paintLogo(SkinFrame& f, SkinPalette& p);
// Sets text in DejaVu Sans at a pixel size, its ink centred on row y and
// starting at, centred on or ending at column x (align 0, 1, 2).
void paintLabel(SkinFrame& f, SkinPalette& p, const std::string& text, int32_t pixels, int32_t x, int32_t y,
                int32_t align, uint32_t colour);

} // namespace korvane_skin
