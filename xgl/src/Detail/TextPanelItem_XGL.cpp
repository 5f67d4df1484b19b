#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

namespace QZ::XGL::DETAIL {

void TextPanelItem::setTextPanelPropertiesFrom(const TextPanelItem& other)
{
    setTextPropertiesFrom(other);
    setPanelPropertiesFrom(other);
    m_iBorderLeft = other.m_iBorderLeft;
    m_iBorderRight = other.m_iBorderRight;
    m_iBorderTop = other.m_iBorderTop;
    m_iBorderBottom = other.m_iBorderBottom;
}

void TextPanelItem::drawText(UIA::Picture& target, const GP::Rect& rect, const GP::Rect& clip, const char* text) const
{
    const GP::Rect area(rect.x1 + m_iBorderLeft, rect.y1 + m_iBorderTop, rect.x2 - m_iBorderRight,
                        rect.y2 - m_iBorderBottom);
    if (!area.isEmpty())
        drawAligned(target, area, clip, text);
}

bool TextPanelItem::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "TextPanel Item"))
        return false;
    if (!PanelItem::read(stream) || !TextItem::read(stream))
        return false;
    if (version >= 2) {
        m_iBorderLeft = stream.readS32();
        m_iBorderRight = stream.readS32();
        m_iBorderTop = stream.readS32();
        m_iBorderBottom = stream.readS32();
    }
    return stream.isOk();
}

bool TextPanelItem::write(GP::Stream& stream) const
{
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
