/*
 * Joins the panel and text bases into one item whose text lies inside the panel's borders. Both
 * drawText forms get their rectangle from textBox; one goes to TextItem::draw and relies on a clip
 * already set, the other lets drawAligned apply the clip. The stream record nests the records of
 * both bases, so read and write must keep the same order.
 */
#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Fonts/Font_XGL.h"

namespace QZ::XGL::DETAIL {

namespace {
// The first record version with the text borders, and with panel and text.
constexpr uint32_t kTextPanelBordersVersion = 2;
constexpr uint32_t kTextPanelContentVersion = 1;
} // namespace

void TextPanelItem::setTextPanelPropertiesFrom(const TextPanelItem& other)
{
    setTextPropertiesFrom(other);
    setPanelPropertiesFrom(other);
    m_iBorderLeft = other.m_iBorderLeft;
    m_iBorderRight = other.m_iBorderRight;
    m_iBorderTop = other.m_iBorderTop;
    m_iBorderBottom = other.m_iBorderBottom;
}

bool TextPanelItem::init(PictureManager* pictureManager, FontManager* fontManager, bool forceOriginalSkin)
{
    // Both calls run before the results are joined, so a missing picture does not keep the font
    // from loading.
    const bool panel = PanelItem::init(pictureManager, forceOriginalSkin);
    const bool text = TextItem::init(fontManager, forceOriginalSkin);
    return panel && text;
}

void TextPanelItem::deInit(PictureManager* pictureManager, FontManager* fontManager)
{
    PanelItem::deInit(pictureManager);
    TextItem::deInit(fontManager);
}

int32_t TextPanelItem::getItemHeight() const
{
    const Font* font = getFont();
    return (font ? font->getCharHeight() : kNoFontCharHeight) + m_iBorderTop + m_iBorderBottom;
}

GP::Rect TextPanelItem::textBox(const GP::Rect& rect, int32_t xOffset) const
{
    // The offset moves only the left edge and so narrows the box: x from 0 to 100 with borders of
    // 1 and offset 10 becomes 11 to 99.
    return GP::Rect(rect.x1 + m_iBorderLeft + xOffset, rect.y1 + m_iBorderTop, rect.x2 - m_iBorderRight,
                    rect.y2 - m_iBorderBottom);
}

void TextPanelItem::drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect&, const char* text,
                             bool selected, uint32_t xOffset) const
{
    const GP::Rect box = textBox(rect, int32_t(xOffset));
    // Borders larger than the rectangle give a negative size and no drawing; a size of zero still
    // passes.
    if (box.getWidth() >= 0 && box.getHeight() >= 0)
        TextItem::draw(target, box, text, selected);
}

void TextPanelItem::drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text) const
{
    const GP::Rect box = textBox(rect, 0);
    if (!box.isEmpty())
        drawAligned(target, box, clip, text);
}

bool TextPanelItem::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "TextPanel Item"))
        return false;
    // A version 0 record ends here and leaves panel, text and borders as they were.
    if (version < kTextPanelContentVersion)
        return true;
    if (!PanelItem::read(stream) || !TextItem::read(stream))
        return false;
    if (version >= kTextPanelBordersVersion) {
        // The borders are assigned only once the four have been read, so a short stream does not
        // leave a mix of old and new ones.
        const int32_t left = stream.readS32();
        const int32_t right = stream.readS32();
        const int32_t top = stream.readS32();
        const int32_t bottom = stream.readS32();
        if (!stream.isOk())
            return false;
        m_iBorderLeft = left;
        m_iBorderRight = right;
        m_iBorderTop = top;
        m_iBorderBottom = bottom;
    }
    return stream.isOk();
}

bool TextPanelItem::write(GP::Stream& stream) const
{
    // The version written must match the fields that follow, as read decides by it whether to
    // expect borders.
    stream.writeU32(kRecordVersion);
    PanelItem::write(stream);
    TextItem::write(stream);
    stream.writeS32(m_iBorderLeft);
    stream.writeS32(m_iBorderRight);
    stream.writeS32(m_iBorderTop);
    stream.writeS32(m_iBorderBottom);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
