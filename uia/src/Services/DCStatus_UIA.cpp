/*
 * Borrows a surface by saving its origin and clip on attach and restoring them on detach, and
 * turns pens into a stroke colour or an invert flag. There is room for one saved state, so an
 * attached surface must be detached before another is attached.
 */
#include "uia/src/Services/DCStatus_UIA.h"

#include "uia/src/Services/Picture_UIA.h"

namespace QZ::UIA::DETAIL {

DCStatus::DCStatus()
{
    m_defaultPen.width = 1;
    m_defaultPen.mode = PenDetail::eModeCopy;
}

void DCStatus::attach(Picture* surface)
{
    m_pSurface = surface;
    if (surface) {
        m_savedOrigin = surface->getOrigin();
        m_savedClip = surface->getClipRect();
        m_bSavedClipping = surface->isClipping();
        surface->resetOrigin();
        surface->setClipRect(GP::Rect(0, 0, surface->getWidth(), surface->getHeight()));
    }
    m_appliedPen = PenDetail();
    setPenState(m_defaultPen);
}

void DCStatus::detach()
{
    if (m_pSurface) {
        // The surface must still be alive here, as it is written to.
        m_pSurface->setOrigin(m_savedOrigin);
        if (m_bSavedClipping)
            m_pSurface->setClipRect(m_savedClip);
        else
            m_pSurface->resetClipRect();
    }
    m_pSurface = nullptr;
}

void DCStatus::setPenState(const PenDetail& pen)
{
    m_appliedPen.width = pen.width;
    if (pen.mode != m_appliedPen.mode) {
        m_appliedPen.mode = pen.mode;
        m_bInvert = pen.mode == PenDetail::eModeInvert;
    }
    // An inverting pen leaves the stroke colour as it was.
    if (m_bInvert)
        return;
    m_appliedPen.colour = pen.colour;
    // Red 0xFF00, green 0x8000 and blue 0 give 0xFFFF8000.
    m_uStrokeColour = 0xFF000000u | uint32_t(pen.colour.red >> 8) << 16 | uint32_t(pen.colour.green >> 8) << 8
                    | uint32_t(pen.colour.blue >> 8);
}

} // namespace QZ::UIA::DETAIL
