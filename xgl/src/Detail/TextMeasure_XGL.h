// Measuring the text of a text item the way it is drawn, with the item's
// effective font: the character height and the width of a line. Lists and
// trees size their rows and fit their cell texts with these.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

class TextItem;

// Whether the item has a loaded font to draw with.
bool hasTextFont(const TextItem& item);
// The font's character height; `fallback` without a font.
int32_t getTextCharHeight(const TextItem& item, int32_t fallback);
// The width of text up to its end or its first line feed; 0 without a font.
int32_t getTextWidth(const TextItem& item, const char* text);

} // namespace QZ::XGL::DETAIL
