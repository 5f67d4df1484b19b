#include "xgl/src/Detail/TextItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

#include <cstring>

namespace QZ::XGL::DETAIL {

bool TextItem::setFontID(uint32_t id)
{
    if (id == m_uFontID)
        return false;
    m_uFontID = id;
    m_pFont = nullptr;
    return true;
}

bool TextItem::setHorzAlignment(eAlignment alignment)
{
    if (alignment == m_eHorz)
        return false;
    m_eHorz = alignment;
    return true;
}

bool TextItem::setVertAlignment(eAlignment alignment)
{
    if (alignment == m_eVert)
        return false;
    m_eVert = alignment;
    return true;
}

bool TextItem::setText(const char* text) { return setText(std::string(text ? text : "")); }

bool TextItem::setText(const std::string& text)
{
    if (text == m_strText)
        return false;
    m_strText = text;
    return true;
}

bool TextItem::setTextPropertiesFrom(const TextItem& other)
{
    bool changed = setFontID(other.m_uFontID);
    changed = setHorzAlignment(other.m_eHorz) || changed;
    changed = setVertAlignment(other.m_eVert) || changed;
    return setText(other.m_strText) || changed;
}

// Where a run of `size` pixels starts inside [low, high) by the alignment.
static int32_t alignTextStart(eAlignment alignment, int32_t low, int32_t high, int32_t size)
{
    switch (alignment) {
    case eAlignCenter:
        return low + (high - low - size) / 2;
    case eAlignFar:
        return high - size;
    default:
        return low;
    }
}

void TextItem::drawAligned(UIA::Picture& target, const GP::Rect& area, const GP::Rect& clip, const char* text) const
{
    const char* shown = text ? text : m_strText.c_str();
    if (!*shown || area.isEmpty())
        return;
    const UIA::DETAIL::FontImplFreeType& face = UIA::DETAIL::FontImplFreeType::getStandard();
    const auto& metrics = face.getMetrics();
    const int32_t width = metrics.advance * int32_t(std::strlen(shown));
    const int32_t height = metrics.ascent + metrics.descent;
    const int32_t x = alignTextStart(m_eHorz, area.x1, area.x2, width);
    const int32_t y = alignTextStart(m_eVert, area.y1, area.y2, height) + metrics.ascent;

    // The text stays inside both the area and the caller's clip.
    const bool wasClipping = target.isClipping();
    const GP::Rect savedClip = target.getClipRect();
    GP::Rect cut = area.intersection(clip);
    if (wasClipping)
        cut = cut.intersection(savedClip);
    if (cut.isEmpty())
        return;
    target.setClipRect(cut);
    face.draw(target, x, y, shown, kTextColor);
    if (wasClipping)
        target.setClipRect(savedClip);
    else
        target.resetClipRect();
}

bool TextItem::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "Text Item"))
        return false;
    stream.readU32(); // reference tag
    const uint32_t fontID = stream.readU32();
    const uint32_t horz = stream.readU32();
    const uint32_t vert = stream.readU32();
    std::string text = stream.readString();
    if (!stream.isOk())
        return false;
    setFontID(fontID);
    m_eHorz = eAlignment(horz);
    m_eVert = eAlignment(vert);
    m_strText = std::move(text);
    return true;
}

bool TextItem::write(GP::Stream& stream) const
{
    stream.writeU32(kRecordVersion);
    stream.writeU32(1);
    stream.writeU32(m_uFontID);
    stream.writeU32(m_eHorz);
    stream.writeU32(m_eVert);
    stream.writeString(m_strText);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
