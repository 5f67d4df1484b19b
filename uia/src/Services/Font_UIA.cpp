/*
 * Answers layout questions from constants, without measuring a face. The eRealFont flag given to
 * create decides which set applies: the fixed sizes, or 1 for each measure.
 */
#include "uia/src/Services/Font_UIA.h"

#include <cstring>

namespace QZ::UIA {

namespace {

// The fixed metrics of a real font.
constexpr int32_t kRealFontHeight = 10;
constexpr int32_t kRealFontLineHeight = 8;
constexpr int32_t kRealFontCharWidth = 10;

} // namespace

bool Font::s_bInit = false;

bool Font::create(const CreateData& data)
{
    // A second create changes nothing until destroy has run.
    if (m_bHolds)
        return false;
    m_bHolds = true;
    m_uStyle = kCreatedStyle;
    m_uCreated = (data.flags & eRealFont) ? 1 : 0;
    return true;
}

bool Font::createStandardFont(const CreateData& /*data*/)
{
    return true;
}

void Font::destroy()
{
    m_uCreated = 0;
    m_bHolds = false;
}

int32_t Font::getFontHeight() const
{
    return isCreated() ? kRealFontHeight : 1;
}

int32_t Font::getFontLineHeight() const
{
    return isCreated() ? kRealFontLineHeight : 1;
}

GP::Point Font::getStringSize(const char* text) const
{
    if (!isCreated())
        return {1, 1};
    // Counts bytes, so "abc" gives (30, 10). The text is read only for a real font and must not be
    // null then.
    return {int32_t(std::strlen(text)) * kRealFontCharWidth, kRealFontHeight};
}

bool Font::globalInit()
{
    if (s_bInit)
        return false;
    s_bInit = true;
    return true;
}

void Font::globalDeinit()
{
    s_bInit = false;
}

} // namespace QZ::UIA
