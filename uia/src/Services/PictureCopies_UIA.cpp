// Copies between pictures, tiling, animation frames and the stretched
// (nine-part) drawing of skin pictures.
#include "uia/src/Services/Picture_UIA.h"

#include "uia/src/Services/PixelBlend_UIA.h"

#include <algorithm>
#include <cstring>

namespace QZ::UIA {

namespace {

// Keeps a picture's origin and clip state for a scope and puts them back,
// also when an exception passes through.
class ClipStateKeeper {
public:
    explicit ClipStateKeeper(Picture& picture)
        : m_picture(picture)
        , m_origin(picture.getOrigin())
        , m_clipRect(picture.getClipRect())
        , m_bClipping(picture.isClipping())
    {
    }
    ClipStateKeeper(const ClipStateKeeper&) = delete;
    ClipStateKeeper& operator=(const ClipStateKeeper&) = delete;
    ~ClipStateKeeper()
    {
        m_picture.setOrigin(m_origin);
        if (m_bClipping)
            m_picture.setClipRect(m_clipRect);
        else
            m_picture.resetClipRect();
    }

    // Clips to r, within the clip rectangle in force when clipping is on.
    void narrowTo(const GP::Rect& r)
    {
        m_picture.setClipRect(m_bClipping ? r.intersection(m_clipRect) : r);
    }

private:
    Picture& m_picture;
    GP::Point m_origin;
    GP::Rect m_clipRect;
    bool m_bClipping;
};

// Where frame (cut to the last one) starts in an animation strip.
GP::Point sourceFrameOrigin(const Picture& source, uint32_t frame)
{
    const uint32_t frames = source.getNumAnimations();
    if (frames < 2)
        return {};
    const auto index = int32_t(std::min(frame, frames - 1));
    if (source.getAnimationOrientation() == PictureProperties::eFramesStacked)
        return {0, index * source.getAnimationHeight()};
    return {index * source.getAnimationWidth(), 0};
}

} // namespace

void Picture::copyAreaUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy)
{
    copyAreaUC_SCALAR(x, y, w, h, source, sx, sy);
}

void Picture::copyAreaUC_SCALAR(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                                int32_t sy)
{
    if (w <= 0 || h <= 0)
        return;
    const uint32_t* from = source.pixelAddress(sx, sy);
    uint32_t* to = pixelAddress(x, y);
    const bool blend = source.hasAlphaChannel();
    for (int32_t j = 0; j < h; ++j, from += source.m_iWidth, to += m_iWidth) {
        if (!blend) {
            std::memmove(to, from, size_t(w) * 4);
            continue;
        }
        for (int32_t i = 0; i < w; ++i)
            to[i] = DETAIL::blendCopy(to[i], from[i]);
    }
}

void Picture::copyArea(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy)
{
    int32_t dx = 0;
    int32_t dy = 0;
    if (!cutToClip(x, y, w, h, &dx, &dy) || !source.m_pData)
        return;
    sx -= dx;
    sy -= dy;
    // Cut the source block to the source picture, moving the destination
    // with it.
    const GP::Rect block(sx + source.m_origin.x, sy + source.m_origin.y, sx + source.m_origin.x + w,
                         sy + source.m_origin.y + h);
    const GP::Rect inside = block.intersection(GP::Rect(0, 0, source.m_iWidth, source.m_iHeight));
    if (inside.isEmpty())
        return;
    const int32_t left = inside.x1 - block.x1;
    const int32_t top = inside.y1 - block.y1;
    copyAreaUC(x + left, y + top, inside.getWidth(), inside.getHeight(), source, sx + left, sy + top);
}

void Picture::copyAreaRepeatedUC(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                                 int32_t sy, int32_t tileW, int32_t tileH, int32_t phaseX, int32_t phaseY)
{
    int32_t sourceRow = phaseY;
    int32_t row = y;
    for (int32_t rowsLeft = h; rowsLeft > 0;) {
        const int32_t bandH = std::min(sy + tileH - sourceRow, rowsLeft);
        if (bandH <= 0)
            return; // a phase outside the tile
        int32_t sourceCol = phaseX;
        int32_t col = x;
        for (int32_t colsLeft = w; colsLeft > 0;) {
            const int32_t pieceW = std::min(sx + tileW - sourceCol, colsLeft);
            if (pieceW <= 0)
                return;
            copyAreaUC(col, row, pieceW, bandH, source, sourceCol, sourceRow);
            col += pieceW;
            colsLeft -= pieceW;
            sourceCol = sx;
        }
        row += bandH;
        rowsLeft -= bandH;
        sourceRow = sy;
    }
}

void Picture::copyAreaRepeated(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                               int32_t sy, int32_t tileW, int32_t tileH)
{
    if (tileW <= 0 || tileH <= 0)
        return;
    int32_t dx = 0;
    int32_t dy = 0;
    if (!cutToClip(x, y, w, h, &dx, &dy))
        return;
    // The tiling stays aligned to the uncut rectangle.
    copyAreaRepeatedUC(x, y, w, h, source, sx, sy, tileW, tileH, sx + (-dx) % tileW, sy + (-dy) % tileH);
}

void Picture::putPicture(int32_t x, int32_t y, const Picture& source, uint32_t frame, const GP::Rect* sourceRect)
{
    GP::Rect block = sourceRect ? *sourceRect : GP::Rect(0, 0, source.m_iWidth, source.m_iHeight);
    if (source.getNumAnimations() > 1) {
        const GP::Point offset = sourceFrameOrigin(source, frame);
        block.moveBy(offset.x, offset.y);
        if (!sourceRect)
            block.setLTWH(block.x1, block.y1, source.getAnimationWidth(), source.getAnimationHeight());
    }
    if (block.x1 >= source.m_iWidth || block.y1 >= source.m_iHeight)
        return;
    copyArea(x, y, block.getWidth(), block.getHeight(), source, block.x1, block.y1);
}

void Picture::putStretched(const GP::Rect& dest, const Picture& source, uint32_t frame, const GP::Rect* clip)
{
    // A destination of exactly the source's size gets the nine parts only:
    // they cover it the same way, and a source with alpha channel is not
    // blended twice.
    if (source.getResizableFlags() != 0)
        return putStretchedParts(dest, source, frame, clip);
    if (!clip)
        return putPicture(dest.x1, dest.y1, source, frame, nullptr);
    ClipStateKeeper keeper(*this);
    keeper.narrowTo(*clip);
    putPicture(dest.x1, dest.y1, source, frame, nullptr);
}

void Picture::putStretchedParts(const GP::Rect& dest, const Picture& source, uint32_t frame, const GP::Rect* clip)
{
    const int32_t frameW = source.getAnimationWidth();
    const int32_t frameH = source.getAnimationHeight();
    const GP::Point frameAt = sourceFrameOrigin(source, frame);
    const int32_t fx = frameAt.x;
    const int32_t fy = frameAt.y;
    // Borders of the resizable directions, kept inside the frame.
    const int32_t L = source.isHorzResizable() ? std::clamp(source.getFixedLeft(), 0, frameW) : 0;
    const int32_t R = source.isHorzResizable() ? std::clamp(source.getFixedRight(), 0, frameW) : 0;
    const int32_t T = source.isVertResizable() ? std::clamp(source.getFixedTop(), 0, frameH) : 0;
    const int32_t B = source.isVertResizable() ? std::clamp(source.getFixedBottom(), 0, frameH) : 0;
    const int32_t midW = frameW - L - R;
    const int32_t midH = frameH - T - B;
    if (midW < 1 || midH < 1)
        return;

    ClipStateKeeper keeper(*this);
    keeper.narrowTo(clip ? *clip : dest);

    // Destination columns and rows of the three parts each way, and where
    // they start in the frame.
    const int32_t colX[3] = {dest.x1, dest.x1 + L, dest.x2 - R};
    const int32_t colW[3] = {L, dest.x2 - R - (dest.x1 + L), R};
    const int32_t srcX[3] = {fx, fx + L, fx + L + midW};
    const int32_t tileW[3] = {L, midW, R};
    const int32_t rowY[3] = {dest.y1, dest.y1 + T, dest.y2 - B};
    const int32_t rowH[3] = {T, dest.y2 - B - (dest.y1 + T), B};
    const int32_t srcY[3] = {fy, fy + T, fy + T + midH};
    const int32_t tileH[3] = {T, midH, B};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (colW[col] <= 0 || rowH[row] <= 0)
                continue;
            if (row != 1 && col != 1) // a corner, drawn once
                copyArea(colX[col], rowY[row], colW[col], rowH[row], source, srcX[col], srcY[row]);
            else
                copyAreaRepeated(colX[col], rowY[row], colW[col], rowH[row], source, srcX[col], srcY[row], tileW[col],
                                 tileH[row]);
        }
    }
}

} // namespace QZ::UIA
