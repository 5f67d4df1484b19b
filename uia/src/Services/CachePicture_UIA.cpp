/*
 * Keeps all drawing in the picture's own pixels by answering null for the drawing surface. The
 * primitives of CGPicture ask for that surface before they draw, which is how the stale flag
 * notices changes.
 */
#include "uia/src/Services/CachePicture_UIA.h"

namespace QZ::UIA {

Picture* CachePicture::getCGContext() const
{
    // Set on the mere request, so asking for the surface without drawing also makes the cache
    // stale.
    m_bStale = true;
    return nullptr;
}

const Picture* CachePicture::getCGLayer(int32_t x, int32_t y, GP::Rect& rect) const
{
    if (m_bStale)
        return nullptr;
    return CGPicture::getCGLayer(x, y, rect);
}

bool CachePicture::tryCache(Picture* surface) const
{
    if (!m_bCacheable)
        return false;
    const bool cached = CGPicture::tryCache(surface);
    m_bStale = false;
    return cached;
}

void CachePicture::setCacheable(bool on)
{
    m_bCacheable = on;
    if (!on)
        m_bStale = true;
}

} // namespace QZ::UIA
