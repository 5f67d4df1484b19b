/*
 * Redirects the unchecked drawing primitives of a picture to the surface of an attached device
 * context. Each primitive first asks getCGContext: with null it falls back to the plain pixel
 * version, otherwise it adds this picture's origin and calls the surface's own operation. While
 * bunching is on, pixels and lines are stored by colour instead and reach the surface through
 * drawLinesUC. Fills, inversions and copies are not bunched, so lines collected before them are
 * drawn after them. endLineBunch has to run before detachDDContext, or the collected lines go into
 * this picture's pixels.
 */
#include "uia/src/Services/CGPicture_UIA.h"

#include "uia/src/Services/DeviceContext_UIA.h"

#include <utility>

namespace QZ::UIA {

void CGPicture::attachDDContext(DeviceContext* dc, bool flag)
{
    m_pDC = dc;
    // Only the pointer is kept, so the region must stay alive until detachDDContext, and an area
    // the context is given later is not picked up.
    m_pUpdateRegion = (dc && !flag) ? dc->getInvalidArea() : nullptr;
}

void CGPicture::detachDDContext()
{
    m_pDC = nullptr;
    m_pUpdateRegion = nullptr;
}

Picture* CGPicture::getCGContext() const
{
    Picture* surface = m_pDC ? m_pDC->getSurface() : nullptr;
    // A context whose surface is this very picture counts as none; otherwise each primitive would
    // call back into itself through the surface.
    return surface == this ? nullptr : surface;
}

// --- Line bunches -----------------------------------------------------------

void CGPicture::beginLineBunch()
{
    // Points still waiting from an earlier bunch are dropped here, not drawn.
    for (tLineBunch& bunch : m_bunches)
        bunch.count = 0;
    m_bBunching = true;
}

void CGPicture::endLineBunch()
{
    m_bBunching = false;
    for (tLineBunch& bunch : m_bunches) {
        // Bunches fill from the front without gaps, so the first empty one ends the list.
        if (bunch.count == 0)
            break;
        drawLinesUC(bunch.points, bunch.count, bunch.colour);
        bunch.count = 0;
    }
}

void CGPicture::addLineToBunch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    // Takes the bunch that already has this colour, or the first empty one. With red and blue in
    // use, a green line opens the third bunch, and a ninth colour forces all eight to be drawn
    // first.
    for (tLineBunch& bunch : m_bunches) {
        if (bunch.count == 0)
            bunch.colour = colour;
        if (bunch.colour == colour)
            return addLineToOneBunch(x1, y1, x2, y2, bunch);
    }
    // Every bunch holds another colour: draw them all and start again.
    endLineBunch();
    // endLineBunch has switched collecting off, so it must be switched on again before the new
    // line is stored.
    beginLineBunch();
    m_bunches[0].colour = colour;
    addLineToOneBunch(x1, y1, x2, y2, m_bunches[0]);
}

void CGPicture::addLineToOneBunch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, tLineBunch& bunch)
{
    // Points go in pairs and kBunchPoints is even, so a test before each pair is enough: the 65th
    // segment of a colour finds 128 points and draws them first.
    if (bunch.count == kBunchPoints) {
        // The count is still full during this call; drawLinesUC must suspend bunching, or each
        // segment would come back here and find the bunch full again.
        drawLinesUC(bunch.points, bunch.count, bunch.colour);
        bunch.count = 0;
    }
    bunch.points[bunch.count++] = GP::Point(x1, y1);
    bunch.points[bunch.count++] = GP::Point(x2, y2);
}

// --- Primitives -------------------------------------------------------------
// With a surface, each primitive runs as the surface's checked operation at
// this picture's origin: the surface is drawn from its top-left pixel and
// clipped to itself while a device context holds it.

void CGPicture::setPixelUC(int32_t x, int32_t y, uint32_t colour)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::setPixelUC(x, y, colour);
    // A pixel is stored as a segment to (x, y + 1), the same form drawLineVUC gives a line of
    // length 1.
    if (m_bBunching)
        return addLineToBunch(x, y, x, y + 1, colour);
    surface->drawLineH(x + getOrigin().x, y + getOrigin().y, 1, colour);
}

void CGPicture::invertPixelUC(int32_t x, int32_t y)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::invertPixelUC(x, y);
    const int32_t px = x + getOrigin().x;
    const int32_t py = y + getOrigin().y;
    // The surface's unchecked inversion is called directly below, so the bounds are tested here:
    // against its clip when it has one, else against its full size.
    const GP::Rect area = surface->isClipping() ? surface->getClipRect()
                                                : GP::Rect(0, 0, surface->getWidth(), surface->getHeight());
    if (area.contains(px, py))
        surface->invertPixelUC(px, py);
}

void CGPicture::drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::drawLineVUC(x, y, length, colour);
    if (m_bBunching)
        return addLineToBunch(x, y, x, y + length, colour);
    surface->drawLineV(x + getOrigin().x, y + getOrigin().y, length, colour);
}

void CGPicture::drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::drawLineHUC(x, y, length, colour);
    if (m_bBunching)
        return addLineToBunch(x, y, x + length, y, colour);
    surface->drawLineH(x + getOrigin().x, y + getOrigin().y, length, colour);
}

void CGPicture::drawLineUC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::drawLineUC(x1, y1, x2, y2, colour);
    if (m_bBunching)
        return addLineToBunch(x1, y1, x2, y2, colour);
    const GP::Point o = getOrigin();
    surface->drawLine(x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y, colour);
}

void CGPicture::drawLinesUC(const GP::Point* points, uint32_t count, uint32_t colour)
{
    if (!getCGContext())
        return Picture::drawLinesUC(points, count, colour);
    // Each segment goes through the primitives above straight to the
    // surface, not back into a bunch.
    const bool bunching = std::exchange(m_bBunching, false);
    Picture::drawLinesUC(points, count, colour);
    // Restored rather than cleared, because a full bunch can be drawn in the middle of collecting.
    m_bBunching = bunching;
}

void CGPicture::fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::fillAreaUC(x, y, w, h, colour);
    surface->fillArea(x + getOrigin().x, y + getOrigin().y, w, h, colour);
}

void CGPicture::invertAreaUC(int32_t x, int32_t y, int32_t w, int32_t h)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::invertAreaUC(x, y, w, h);
    surface->invertArea(x + getOrigin().x, y + getOrigin().y, w, h);
}

void CGPicture::copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                           int32_t sy)
{
    Picture* surface = getCGContext();
    if (!surface)
        return Picture::copyAreaUC(x, y, w, h, source, sx, sy);
    surface->copyArea(x + getOrigin().x, y + getOrigin().y, w, h, source, sx, sy);
}

} // namespace QZ::UIA
