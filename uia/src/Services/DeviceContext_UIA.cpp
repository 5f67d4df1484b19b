/*
 * Draws lines, rectangles and text on an attached surface. Coordinates pass through placed, which
 * turns them into surface pixels, while the status object holds the surface, the current point and
 * the pen. Colour calls go through the default pen and Pen calls apply their own, and both then
 * share strokeTo or outline. Without a surface nothing is drawn, but pen and current point still
 * change.
 */
#include "uia/src/Services/DeviceContext_UIA.h"

#include "uia/src/Services/CGPicture_UIA.h"
#include "uia/src/Services/DCStatus_UIA.h"
#include "uia/src/Services/FontImplFreeType_UIA.h"
#include "uia/src/Services/Pen_UIA.h"

namespace QZ::UIA {

Font DeviceContext::s_stdfontANSIVar;

DeviceContext::DeviceContext(int32_t offsetX, int32_t offsetY)
    : m_offset(offsetX, offsetY)
    , m_pStatus(std::make_unique<DETAIL::DCStatus>())
{
}

// Defined here, where DCStatus is a complete type, because unique_ptr needs that to delete it.
DeviceContext::~DeviceContext() = default;

void DeviceContext::attachOSHandle(Picture* surface)
{
    m_origin = GP::Point();
    m_pStatus->attach(surface);
}

void DeviceContext::detachOSHandle()
{
    m_pInvalidArea = nullptr;
    m_pStatus->detach();
    m_origin = GP::Point();
}

Picture* DeviceContext::getSurface() const
{
    return m_pStatus->getSurface();
}

GP::Point DeviceContext::placed(int32_t x, int32_t y) const
{
    // With origin (10, 0) and offset (5, 5), the point (1, 2) becomes (16, 7).
    return {x + m_origin.x + m_offset.x, y + m_origin.y + m_offset.y};
}

void DeviceContext::applyColour(uint32_t colour)
{
    // The colour is written into the default pen itself and stays there. Applying that pen also
    // brings back its own mode after a Pen that inverted.
    DETAIL::PenDetail& pen = m_pStatus->getDefaultPen();
    pen.colour = DETAIL::PenDetail::colourFromWord(colour);
    m_pStatus->setPenState(pen);
}

void DeviceContext::updateFromPicture(const CGPicture& picture)
{
    if (Picture* surface = getSurface())
        surface->copyArea(0, 0, picture.getWidth(), picture.getHeight(), picture, 0, 0);
}

void DeviceContext::moveTo(int32_t x, int32_t y)
{
    // Stored as surface pixels, so the origin is applied once, at the time of this call.
    m_pStatus->currentPoint() = placed(x, y);
}

void DeviceContext::strokeTo(int32_t x, int32_t y)
{
    GP::Point& from = m_pStatus->currentPoint();
    const GP::Point to = placed(x, y);
    if (Picture* surface = getSurface()) {
        if (m_pStatus->strokesInvert())
            surface->invertLine(from.x, from.y, to.x, to.y);
        else
            surface->drawLine(from.x, from.y, to.x, to.y, m_pStatus->getStrokeColour());
    }
    // Each stroke starts where the last one ended; this is a reference into the status, and it
    // moves on even without a surface.
    from = to;
}

void DeviceContext::lineTo(int32_t x, int32_t y, uint32_t colour)
{
    applyColour(colour);
    strokeTo(x, y);
}

void DeviceContext::lineTo(int32_t x, int32_t y, const Pen& pen)
{
    m_pStatus->setPenState(pen.getDetail());
    strokeTo(x, y);
}

void DeviceContext::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    moveTo(x1, y1);
    lineTo(x2, y2, colour);
}

void DeviceContext::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const Pen& pen)
{
    moveTo(x1, y1);
    lineTo(x2, y2, pen);
}

void DeviceContext::outline(const GP::Rect& r)
{
    Picture* surface = getSurface();
    if (!surface)
        return;
    const GP::Point at = placed(r.x1, r.y1);
    const int32_t w = r.getWidth();
    const int32_t h = r.getHeight();
    if (!m_pStatus->strokesInvert())
        return surface->drawRectangle(at.x, at.y, w, h, m_pStatus->getStrokeColour());
    // Each pixel of the outline once: rows, then the sides between them.
    surface->invertArea(at.x, at.y, w, 1);
    surface->invertArea(at.x, at.y + h - 1, w, 1);
    surface->invertArea(at.x, at.y + 1, 1, h - 2);
    surface->invertArea(at.x + w - 1, at.y + 1, 1, h - 2);
}

void DeviceContext::drawRect(const GP::Rect& r, uint32_t colour)
{
    if (r.getWidth() < 2 || r.getHeight() < 2)
        return;
    applyColour(colour);
    outline(r);
}

void DeviceContext::drawRect(const GP::Rect& r, const Pen& pen)
{
    if (r.getWidth() < 2 || r.getHeight() < 2)
        return;
    m_pStatus->setPenState(pen.getDetail());
    outline(r);
}

void DeviceContext::fillRect(const GP::Rect& r, uint32_t colour)
{
    if (r.getWidth() < 2 || r.getHeight() < 2)
        return;
    applyColour(colour);
    if (Picture* surface = getSurface()) {
        const GP::Point at = placed(r.x1, r.y1);
        // The last column and row are left out: a 10 × 6 rectangle fills 9 × 5 pixels, and the
        // smallest accepted one, 2 × 2, fills a single pixel.
        surface->fillArea(at.x, at.y, r.getWidth() - 1, r.getHeight() - 1, colour);
    }
}

void DeviceContext::fillRect(const GP::Rect& /*r*/, const Brush& /*brush*/)
{
}

void DeviceContext::textOut(int32_t x, int32_t y, const char* text, Font& /*font*/, const TextOutMode& mode)
{
    applyColour(mode.colour);
    if (Picture* surface = getSurface()) {
        const GP::Point at = placed(x, y);
        DETAIL::FontImplFreeType::getStandard().draw(*surface, at.x, at.y, text, mode.colour);
    }
}

void DeviceContext::textOut(int32_t x, int32_t y, const char* text, eStandardFont /*font*/, const TextOutMode& mode)
{
    Font font;
    textOut(x, y, text, font, mode);
}

bool DeviceContext::globalInit()
{
    return s_stdfontANSIVar.create(Font::CreateData{"ANSI Var", 0, 0});
}

void DeviceContext::globalDeinit()
{
    if (s_stdfontANSIVar.holdsFont())
        s_stdfontANSIVar.destroy();
    // Also releases the standard font that textOut draws with, whether or not the font above was
    // created.
    DETAIL::FontImplFreeType::releaseStandard();
}

} // namespace QZ::UIA
