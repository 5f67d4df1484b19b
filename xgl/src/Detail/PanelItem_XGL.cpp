#include "xgl/src/Detail/PanelItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

namespace QZ::XGL::DETAIL {

namespace {
// A resource reference inside a record: this word, then the ID.
constexpr uint32_t kResourceRefTag = 1;
} // namespace

bool PanelItem::setDrawMode(eDrawMode mode)
{
    if (mode == m_eDrawMode)
        return false;
    m_eDrawMode = mode;
    return true;
}

bool PanelItem::setColor(uint32_t color)
{
    if (color == m_uColor)
        return false;
    m_uColor = color;
    return true;
}

bool PanelItem::setPictureID(uint32_t id)
{
    if (id == m_uPictureID)
        return false;
    m_uPictureID = id;
    m_pPicture = nullptr;
    return true;
}

void PanelItem::setExternalPicture(UIA::Picture* picture) { m_pPicture = picture; }

bool PanelItem::setPanelPropertiesFrom(const PanelItem& other)
{
    const bool changed = m_eDrawMode != other.m_eDrawMode || m_uColor != other.m_uColor;
    m_eDrawMode = other.m_eDrawMode;
    m_uColor = other.m_uColor;
    setPictureID(other.m_uPictureID);
    return changed;
}

bool PanelItem::isTransparent() const
{
    switch (m_eDrawMode) {
    case eDrawColor:
        return (m_uColor >> 24) != 0xFF;
    case eDrawPicture:
    case eDrawStretched:
        return m_pPicture ? m_pPicture->hasAlphaChannel() : true;
    default:
        return true;
    }
}

void PanelItem::adjustSize(GP::Rect& rect) const
{
    if (!m_pPicture)
        return;
    const int32_t w = m_pPicture->getAnimationWidth();
    const int32_t h = m_pPicture->getAnimationHeight();
    if (m_eDrawMode == eDrawPicture) {
        rect.x2 = rect.x1 + w;
        rect.y2 = rect.y1 + h;
    } else if (m_eDrawMode == eDrawStretched) {
        if (!m_pPicture->isHorzResizable())
            rect.x2 = rect.x1 + w;
        if (!m_pPicture->isVertResizable())
            rect.y2 = rect.y1 + h;
    }
}

void PanelItem::draw(UIA::Picture& target, const GP::Rect& rect, uint32_t frame, const GP::Rect& clip) const
{
    switch (m_eDrawMode) {
    case eDrawColor:
        target.fillArea(clip.x1, clip.y1, clip.getWidth(), clip.getHeight(), m_uColor);
        break;
    case eDrawPicture:
        if (m_pPicture) {
            const int32_t w = m_pPicture->getAnimationWidth();
            const int32_t h = m_pPicture->getAnimationHeight();
            const GP::Rect placed = GP::Rect(rect.x1, rect.y1, rect.x1 + w, rect.y1 + h).intersection(clip);
            if (placed.isEmpty())
                return;
            const GP::Rect source(placed.x1 - rect.x1, placed.y1 - rect.y1, placed.x2 - rect.x1, placed.y2 - rect.y1);
            target.putPicture(placed.x1, placed.y1, *m_pPicture, frame, &source);
        }
        break;
    case eDrawStretched:
        if (m_pPicture)
            target.putStretched(rect, *m_pPicture, frame, &clip);
        break;
    default:
        break;
    }
}

bool PanelItem::read(GP::Stream& stream)
{
    const uint32_t version = stream.readU32();
    if (!stream.isOk())
        return false;
    if (!isKnownRecordVersion(version, kRecordVersion, "Panel Item"))
        return false;
    const uint32_t mode = stream.readU32();
    const uint32_t color = stream.readU32();
    stream.readU32(); // reference tag
    const uint32_t pictureID = stream.readU32();
    if (!stream.isOk())
        return false;
    m_eDrawMode = eDrawMode(mode);
    m_uColor = color;
    setPictureID(pictureID);
    return true;
}

bool PanelItem::write(GP::Stream& stream) const
{
    stream.writeU32(kRecordVersion);
    stream.writeU32(m_eDrawMode);
    stream.writeU32(m_uColor);
    stream.writeU32(kResourceRefTag);
    stream.writeU32(m_uPictureID);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
