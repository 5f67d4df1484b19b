/*
 * Keeps a panel's draw mode, colour and picture and paints them into a target. The picture has two
 * sources, one managed by ID and one external, and getPicture prefers the external one. A managed
 * picture must be loaded, with init or the longer setPictureID, before the picture modes draw
 * anything. Reading a record stores only the ID, so loading remains a separate step.
 */
#include "xgl/src/Detail/PanelItem_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Resources/PictureManager_XGL.h"

namespace QZ::XGL::DETAIL {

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
    if (id == m_picture.getID())
        return false;
    // Without a manager this overload answers false, so its result is dropped and the change is
    // reported here.
    setPictureID(id, nullptr, false);
    return true;
}

bool PanelItem::setPictureID(uint32_t id, PictureManager* manager, bool forceOriginalSkin)
{
    // A new ID must displace the external picture, or getPicture would go on preferring it.
    if (id != m_picture.getID())
        m_pExternalPicture = nullptr;
    return m_picture.setID(id, manager, forceOriginalSkin);
}

bool PanelItem::init(PictureManager* manager, bool forceOriginalSkin)
{
    return m_picture.init(manager, forceOriginalSkin);
}

void PanelItem::deInit(PictureManager* manager)
{
    if (manager)
        m_picture.release(manager);
}

void PanelItem::setExternalPicture(UIA::Picture* picture)
{
    // A managed picture that is loaded stays so underneath and shows again once the external one
    // is set to null.
    if (!m_picture.isLoaded())
        m_picture.setID(0);
    m_pExternalPicture = picture;
}

bool PanelItem::setPanelPropertiesFrom(const PanelItem& other)
{
    // Compared before the assignments overwrite the old values. A different picture ID does not
    // count as a change, and the other item's external picture is not taken over.
    const bool changed = m_eDrawMode != other.m_eDrawMode || m_uColor != other.m_uColor;
    m_eDrawMode = other.m_eDrawMode;
    m_uColor = other.m_uColor;
    m_picture.setID(other.m_picture.getID());
    return changed;
}

bool PanelItem::isTransparent() const
{
    switch (m_eDrawMode) {
    case eDrawColor:
        // The top byte is alpha: 0xFFB0B0B0 is opaque, 0x80B0B0B0 transparent.
        return (m_uColor >> 24) != 0xFF;
    case eDrawPicture:
    case eDrawStretched:
        return getPicture() ? getPicture()->hasAlphaChannel() : true;
    default:
        return true;
    }
}

void PanelItem::adjustSize(GP::Rect& rect) const
{
    const UIA::Picture* picture = getPicture();
    if (!picture)
        return;
    const int32_t w = picture->getAnimationWidth();
    const int32_t h = picture->getAnimationHeight();
    if (m_eDrawMode == eDrawPicture) {
        rect.x2 = rect.x1 + w;
        rect.y2 = rect.y1 + h;
    } else if (m_eDrawMode == eDrawStretched) {
        // Each direction is judged alone: a picture resizable only horizontally keeps the
        // rectangle's width but gets its own height.
        if (!picture->isHorzResizable())
            rect.x2 = rect.x1 + w;
        if (!picture->isVertResizable())
            rect.y2 = rect.y1 + h;
    }
}

void PanelItem::draw(UIA::Picture& target, const GP::Rect& rect, uint32_t frame, const GP::Rect& clip) const
{
    UIA::Picture* picture = getPicture();
    switch (m_eDrawMode) {
    case eDrawColor:
        // Fills the whole clip without looking at rect, so the clip passed in must lie inside
        // rect.
        target.fillArea(clip.x1, clip.y1, clip.getWidth(), clip.getHeight(), m_uColor);
        break;
    case eDrawPicture:
        if (picture) {
            // Only the part of the frame under the clip, where a full
            // drawing would put it.
            const int32_t w = picture->getAnimationWidth();
            const int32_t h = picture->getAnimationHeight();
            // With rect at (10, 10), a 32 by 32 frame and a clip from (20, 10) to (30, 42), placed
            // equals the clip and source becomes (10, 0) to (20, 32) within the frame.
            const GP::Rect placed = GP::Rect(rect.x1, rect.y1, rect.x1 + w, rect.y1 + h).intersection(clip);
            if (placed.isEmpty())
                return;
            const GP::Rect source(placed.x1 - rect.x1, placed.y1 - rect.y1, placed.x2 - rect.x1, placed.y2 - rect.y1);
            target.putPicture(placed.x1, placed.y1, *picture, frame, &source);
        }
        break;
    case eDrawStretched:
        if (picture)
            target.putStretched(rect, *picture, frame, &clip);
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
    // Read into a local first, so that a failure leaves the item unchanged.
    ResourceRef<UIA::Picture, PictureManager> picture;
    if (!picture.read(stream))
        return false;
    // Stored as read; a value outside the enum makes draw paint nothing and isTransparent answer
    // true.
    m_eDrawMode = eDrawMode(mode);
    m_uColor = color;
    m_picture.setID(picture.getID());
    return true;
}

bool PanelItem::write(GP::Stream& stream) const
{
    // Order and widths must match read. A changed layout needs a higher kRecordVersion, so that
    // older readers refuse it.
    stream.writeU32(kRecordVersion);
    stream.writeU32(m_eDrawMode);
    stream.writeU32(m_uColor);
    m_picture.write(stream);
    return stream.isOk();
}

} // namespace QZ::XGL::DETAIL
