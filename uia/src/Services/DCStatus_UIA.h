// The pen state of a device context and its hold on the surface: while
// attached, the surface is drawn from its top-left pixel and clipped to
// itself; detaching gives the surface its own origin and clip back.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/Pen_UIA.h"

#include <cstdint>

namespace QZ::UIA {

class Picture;

namespace DETAIL {

class DCStatus {
public:
    DCStatus();

    void attach(Picture* surface);
    void detach();
    Picture* getSurface() const { return m_pSurface; }

    // Applies a pen to the strokes that follow: in the invert mode they
    // complement the pixels' RGB, otherwise they draw opaque in the pen's
    // colour (the high byte of each component). What the pen repeats of
    // the pen applied last changes nothing.
    void setPenState(const PenDetail& pen);
    bool strokesInvert() const { return m_bInvert; }
    uint32_t getStrokeColour() const { return m_uStrokeColour; }

    GP::Point& currentPoint() { return m_current; }
    PenDetail& getDefaultPen() { return m_defaultPen; }
    const PenDetail& getAppliedPen() const { return m_appliedPen; }

private:
    Picture* m_pSurface = nullptr;
    GP::Point m_savedOrigin;
    GP::Rect m_savedClip;
    bool m_bSavedClipping = false;

    GP::Point m_current;
    PenDetail m_appliedPen;
    PenDetail m_defaultPen;
    bool m_bInvert = false;
    uint32_t m_uStrokeColour = 0xFF000000u;
};

} // namespace DETAIL
} // namespace QZ::UIA
