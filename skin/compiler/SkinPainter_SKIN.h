// Draws the skin's pictures: panels with their materials, knob filmstrips
// with scales, switches, LEDs, meter and icon strips, arrows, logos, the
// cabinet panel's gear pictures and plain placeholders, each from a few keys,
// and the picture fonts, whose glyphs FreeType renders from the TrueType
// data with their text and background colours baked in.
#pragma once

#include "skin/compiler/SkinSource_SKIN.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace korvane_skin {

// Draws the picture's frames into target (frames stacked, or side by side
// with orient=side). A logo's typeface is read from fontFolder. False with
// a message for a bad option.
bool paintSkinPicture(const PictureDef& def, QZ::UIA::Picture& target, std::string& error,
                      const std::string& fontFolder = {});
// Whether the compiler draws pictures of this kind.
bool isSkinPictureKind(const std::string& kind);

// The picture of a picture font: a marker row (one non-zero pixel where each
// of the 256 glyphs starts, the rest 0) above the glyphs. Text bytes are Mac
// Roman; bytes without a glyph get the glyph of '?'. False when FreeType
// cannot open the font data.
bool paintPictureFont(const FontDef& def, const std::vector<uint8_t>& trueType, QZ::UIA::Picture& target,
                      std::string& error);

} // namespace korvane_skin
