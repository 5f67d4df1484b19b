/*
 * Fills a rectangle with one colour while active and stores that colour in a versioned record. The
 * setters change the state that onDraw reads and request a repaint only on a real change. Reading
 * and writing both start with the base control's record, followed by the version and the colour,
 * so the two must keep the same order.
 */
#include "xgl/src/Controls/ShadeAreaControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"

namespace QZ::XGL {

ShadeAreaControl::ShadeAreaControl() { setFormLayer(kLayer); }

void ShadeAreaControl::doRegister()
{
    addControlClass(&ShadeAreaControl::getClassID, &ShadeAreaControl::createControl);
    addControlClass("Shade Area", &ShadeAreaControl::createControl);
}

Control* ShadeAreaControl::createControl() { return new ShadeAreaControl; }

void ShadeAreaControl::setShadeColor(uint32_t color)
{
    if (color == m_uShadeColor)
        return;
    m_uShadeColor = color;
    invalidate(0);
}

void ShadeAreaControl::setActive(bool active)
{
    if (active == m_bActive)
        return;
    m_bActive = active;
    invalidate(0);
}

// The top byte is alpha: the default 0xFF800000 shifts down to 0xFF and counts as opaque, while
// 0x80800000 gives 0x80 and counts as transparent.
bool ShadeAreaControl::isTransparent() const { return (m_uShadeColor >> 24) != 0xFF; }

void ShadeAreaControl::onDraw(UIA::Picture& picture)
{
    if (!m_bActive)
        return;
    const GP::Rect& r = getPosition();
    picture.fillArea(r.x1, r.y1, r.getWidth(), r.getHeight(), m_uShadeColor);
}

bool ShadeAreaControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version == 0 || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "ShadeArea control"))
        return false;
    const uint32_t color = stream.readU32();
    if (!stream.isOk())
        return false;
    // Reached only after the stream check, so a truncated record leaves the previous colour in
    // place.
    setShadeColor(color);
    return true;
}

bool ShadeAreaControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    stream.writeU32(kRecordVersion);
    stream.writeU32(m_uShadeColor);
    return stream.isOk();
}

} // namespace QZ::XGL
