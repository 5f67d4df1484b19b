// Measuring the text of a text item the way it is drawn: the character
// height of its face and the width of a line. Lists and trees size their
// rows and fit their cell texts with these. Until the font manager hands
// text items their fonts, every item draws in the window layer's standard
// face, so that face is what is measured.
#pragma once

#include <cstdint>

namespace QZ::XGL::DETAIL {

class TextItem;
class TextPanelItem;

// Whether the item has a face to draw with.
bool hasTextFont(const TextItem& item);
// The face's character height; 8 without a face.
int32_t getTextCharHeight(const TextItem& item);
// The width of text up to its end or its first line feed; 0 without a face.
int32_t getTextWidth(const TextItem& item, const char* text);
// The character height plus the top and bottom text borders.
int32_t getTextPanelItemHeight(const TextPanelItem& item);

} // namespace QZ::XGL::DETAIL
