/*
 * Answers font questions for a text item by asking its effective font at the time of the call,
 * with a fallback or zero in place of a missing font.
 */
#include "xgl/src/Detail/TextMeasure_XGL.h"

#include "xgl/src/Detail/TextItem_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

namespace QZ::XGL::DETAIL {

bool hasTextFont(const TextItem& item) { return item.getFont() != nullptr; }

int32_t getTextCharHeight(const TextItem& item, int32_t fallback)
{
    const Font* font = item.getFont();
    return font ? font->getCharHeight() : fallback;
}

int32_t getTextWidth(const TextItem& item, const char* text)
{
    const Font* font = item.getFont();
    return font && text ? font->getStringWidth(text, -1) : 0;
}

} // namespace QZ::XGL::DETAIL
