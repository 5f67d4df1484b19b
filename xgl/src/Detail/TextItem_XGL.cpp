/*
 * Keeps an aligned block of text, draws it and moves it to and from a stream. The text setters and
 * read refresh a cached line count, and draw goes by that count when it shows the item's own
 * lines. drawAligned narrows the picture's clip, passes the work to draw when a font is loaded and
 * to drawStandardFace when none is, then puts the former clip back. Both drawing paths place text
 * through textItemOffset.
 */
#include "xgl/src/Detail/TextItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/FontManager_XGL.h"

#include <algorithm>
#include <cstring>

namespace QZ::XGL::DETAIL {

namespace {

// Where a run of `size` pixels starts inside a span of `span` pixels, as an
// offset from its start; centring truncates toward zero.
int32_t textItemOffset(eAlignment alignment, int32_t span, int32_t size)
{
    switch (alignment) {
    case eAlignCenter:
        // A run larger than the span gives a negative offset and hangs over on both sides: span 10
        // and size 15 give -5 / 2 = -2.
        return (span - size) / 2;
    case eAlignFar:
        return span - size;
    // Near alignment ends up here, as does a value outside the enum, which read can store.
    default:
        return 0;
    }
}

} // namespace

int32_t TextItem::countLines()
{
    // A line feed at the end opens one more, empty line: "a\nb\n" counts 3. Code that assigns
    // m_strText has to call this afterwards, or draw works with a stale count.
    m_iLineCount = m_strText.empty() ? 0 : int32_t(std::count(m_strText.begin(), m_strText.end(), '\n')) + 1;
    return m_iLineCount;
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
    countLines();
    return true;
}

bool TextItem::setTextPropertiesFrom(const TextItem& other)
{
    m_font.setID(other.m_font.getID());
    bool changed = setHorzAlignment(other.m_eHorz);
    // The setter stands left of the || so that it runs even when something has already changed;
    // the same holds for setText below.
    changed = setVertAlignment(other.m_eVert) || changed;
    return setText(other.m_strText) || changed;
}

bool TextItem::setFontID(uint32_t id)
{
    if (id == m_font.getID())
        return false;
    setFontID(id, nullptr, false);
    return true;
}

bool TextItem::setFontID(uint32_t id, FontManager* manager, bool flag) { return m_font.setID(id, manager, flag); }

bool TextItem::init(FontManager* manager, bool flag) { return m_font.init(manager, flag); }

void TextItem::deInit(FontManager* manager)
{
    if (manager)
        m_font.release(manager);
}

void TextItem::draw(UIA::Picture& target, const GP::Rect& box, const char* text, bool selected) const
{
    const Font* font = getFont();
    // A given text is drawn even when the item's own text is empty, so the line count matters only
    // without one.
    if (!font || (!text && m_iLineCount == 0))
        return;
    const char* line = text ? text : m_strText.c_str();
    const int32_t count = text ? 1 : m_iLineCount;
    const int32_t charHeight = font->getCharHeight();
    const int32_t width = box.getWidth();
    const int32_t height = box.getHeight();
    // The lines are aligned vertically as one block: three lines of height 10 centred in a height
    // of 50 start at (50 - 30) / 2 = 10.
    int32_t y = textItemOffset(m_eVert, height, count * charHeight);
    for (int32_t i = 0; i < count; ++i, y += charHeight) {
        // Lines are aligned one by one, so centred or far-aligned lines of different widths start
        // at different x positions.
        const int32_t x = textItemOffset(m_eHorz, width, font->getStringWidth(line, -1));
        if (selected)
            font->drawSelected(target, box.x1 + x, box.y1 + y, width - x, height - y, line);
        else
            font->draw(target, box.x1 + x, box.y1 + y, width - x, height - y, line);
        const char* next = std::strchr(line, '\n');
        if (!next)
            break;
        line = next + 1;
    }
}

void TextItem::drawAligned(UIA::Picture& target, const GP::Rect& area, const GP::Rect& clip, const char* text) const
{
    // The text stays inside both the area and the caller's clip.
    const bool wasClipping = target.isClipping();
    const GP::Rect savedClip = target.getClipRect();
    GP::Rect cut = area.intersection(clip);
    if (wasClipping)
        cut = cut.intersection(savedClip);
    // Returns before the clip is touched, so there is nothing to restore on this path.
    if (cut.isEmpty())
        return;
    target.setClipRect(cut);
    if (getFont())
        draw(target, area, text, false);
    else
        drawStandardFace(target, area, text);
    // Without a clip beforehand the picture must go back to having none; setting the saved
    // rectangle would switch clipping on for later drawing.
    if (wasClipping)
        target.setClipRect(savedClip);
    else
        target.resetClipRect();
}

void TextItem::drawStandardFace(UIA::Picture& target, const GP::Rect& area, const char* text) const
{
    const char* shown = text ? text : m_strText.c_str();
    if (!*shown)
        return;
    const UIA::DETAIL::FontImplFreeType& face = UIA::DETAIL::FontImplFreeType::getStandard();
    const auto& metrics = face.getMetrics();
    // Every byte counts one advance, which fits a face whose characters share a single width.
    const int32_t width = metrics.advance * int32_t(std::strlen(shown));
    const int32_t height = metrics.ascent + metrics.descent;
    const int32_t x = area.x1 + textItemOffset(m_eHorz, area.getWidth(), width);
    // The ascent leads from the top of the aligned text down to its baseline.
    const int32_t y = area.y1 + textItemOffset(m_eVert, area.getHeight(), height) + metrics.ascent;
    face.draw(target, x, y, shown, kTextColor);
}

bool TextItem::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "Text Item"))
        return false;
    // The fields go into locals first, so a stream that fails midway leaves the item as it was.
    FontRef font;
    font.read(stream);
    const uint32_t horz = stream.readU32();
    const uint32_t vert = stream.readU32();
    std::string text = stream.readString();
    if (!stream.isOk())
        return false;
    // Goes through the virtual getter, so a derived class that supplies another reference receives
    // the ID there.
    getFontRef().setID(font.getID());
    m_eHorz = eAlignment(horz);
    m_eVert = eAlignment(vert);
    m_strText = std::move(text);
    countLines();
    return true;
}

bool TextItem::write(GP::Stream& stream) const
{
    stream.writeU32(kRecordVersion);
    getFontRef().write(stream);
    stream.writeU32(m_eHorz);
    stream.writeU32(m_eVert);
    stream.writeString(m_strText);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
