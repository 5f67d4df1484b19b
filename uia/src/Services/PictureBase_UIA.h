// The abstract base of every picture: the unchecked drawing primitives that
// the checked operations end in, so that a subclass can send them elsewhere
// (a picture attached to a device context draws into the context's
// surface), and the hooks of a layer cache that plain pictures do not have.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"

#include <cstdint>

namespace QZ::UIA {

class Picture;

namespace DETAIL {

class PictureBase {
public:
    PictureBase() = default;
    PictureBase(const PictureBase&) = delete;
    PictureBase& operator=(const PictureBase&) = delete;
    virtual ~PictureBase() = default;

    // Callers bracket runs of many lines with these.
    virtual void beginLineBunch() = 0;
    virtual void endLineBunch() = 0;

    // Unchecked primitives: coordinates relative to the drawing origin, and
    // the caller keeps every pixel inside the buffer.
    virtual void setPixelUC(int32_t x, int32_t y, uint32_t colour) = 0;
    virtual void invertPixelUC(int32_t x, int32_t y) = 0;
    virtual void drawLineVUC(int32_t x, int32_t y, int32_t length, uint32_t colour) = 0;
    virtual void drawLineHUC(int32_t x, int32_t y, int32_t length, uint32_t colour) = 0;
    virtual void drawLineUC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) = 0;
    virtual void drawLinesUC(const GP::Point* points, uint32_t count, uint32_t colour) = 0;
    virtual void drawRectangleUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) = 0;
    virtual void fillAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) = 0;
    virtual void invertAreaUC(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual void copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                            int32_t sy) = 0;
    virtual void putPicture(int32_t x, int32_t y, const Picture& source, uint32_t frame,
                            const GP::Rect* sourceRect) = 0;
    virtual void putStretched(const GP::Rect& dest, const Picture& source, uint32_t frame, const GP::Rect* clip) = 0;

    // The surface the primitives draw into instead of the pixels; null when
    // they draw into the pixels.
    virtual Picture* getCGContext() const { return nullptr; }
    // A cached copy of the source part holding (x, y); copies here read the
    // source pixels directly, so there is none.
    virtual const Picture* getCGLayer(int32_t /*x*/, int32_t /*y*/, GP::Rect& /*rect*/) const { return nullptr; }
    // Builds the cache for drawing into a surface; nothing is worth caching.
    virtual bool tryCache(Picture* /*surface*/) const { return false; }

    virtual void copyAreaRepeatedUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                                    int32_t sy, int32_t tileW, int32_t tileH, int32_t phaseX, int32_t phaseY) = 0;
};

} // namespace DETAIL
} // namespace QZ::UIA
