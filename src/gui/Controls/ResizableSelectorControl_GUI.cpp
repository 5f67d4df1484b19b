/*
 * Draws the knob's current frame enlarged or shrunk, pixel by pixel, when the scale is not 1, and
 * leaves the drawing to the base knob otherwise. resize() stores the scale and asks for a repaint,
 * and onDraw() picks the path from it. onDrawEx() walks the destination pixels inside the clip
 * area, maps each one back into the frame and blends its four source neighbours with
 * interpolateColor().
 */
#include "src/gui/Controls/ResizableSelectorControl_GUI.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::GUI {

ResizableSelectorControl::~ResizableSelectorControl() = default;

void ResizableSelectorControl::resize(float scale)
{
    // NaN compares unequal to everything, so the first test alone would let it in, and it would
    // then reach the integer size conversions of onDrawEx().
    if (scale != m_fScale && std::isfinite(scale)) {
        m_fScale = scale;
        invalidate(0);
    }
}

uint32_t ResizableSelectorControl::interpolateColor(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float c = float((a >> shift) & 0xFF) * (1.0f - t) + float((b >> shift) & 0xFF) * t;
        // Limited before the cast, since t outside 0 to 1 can push a channel out of its byte. The
        // cast truncates: 0 and 255 at t = 0.5 give 127.
        const uint32_t channel = c < 0.0f ? 0u : (c > 255.0f ? 255u : uint32_t(c));
        out |= channel << shift;
    }
    return out;
}

void ResizableSelectorControl::onDraw(QZ::UIA::Picture& picture)
{
    if (m_fScale != 1.0f)
        onDrawEx(picture);
    else
        drawKnob(picture);
}

void ResizableSelectorControl::onDrawEx(QZ::UIA::Picture& picture)
{
    const QZ::UIA::Picture* source = getPicture();
    if (source == nullptr || source->getData() == nullptr)
        return;
    const QZ::GP::Rect& r = getPosition();
    const float range = getMaxValue() - getMinValue();
    const int32_t fw = source->getAnimationWidth();
    const int32_t fh = source->getAnimationHeight();
    // Growth against the unscaled frame, negative below scale 1. A 40 pixel frame at 1.5 grows by
    // 20, so the left edge moves out by 10 and the centre stays put.
    const int32_t gw = int32_t(float(fw) * m_fScale) - fw;
    const int32_t gh = int32_t(float(fh) * m_fScale) - fh;
    const int32_t W = r.getWidth() + gw;
    const int32_t H = r.getHeight() + gh;
    if (W <= 0 || H <= 0)
        return;
    // Without a range or with a destination one pixel across the filter has
    // nothing to spread over: the knob draws unscaled.
    if (range == 0.0f || W == 1 || H == 1 || fw <= 0 || fh <= 0) {
        drawKnob(picture);
        return;
    }
    const uint32_t frames = std::max<uint32_t>(source->getNumAnimations(), 1);
    const float v = std::clamp((getValue() - getMinValue()) / range, 0.0f, 1.0f);
    const int32_t f = int32_t(std::lround(float(frames - 1) * v));
    const bool sideBySide = source->getAnimationOrientation() == QZ::UIA::PictureProperties::eFramesSideBySide;
    const int32_t frameLeft = sideBySide ? f * fw : 0;
    const int32_t frameTop = sideBySide ? 0 : f * fh;
    const int32_t left = r.x1 - gw / 2;
    const int32_t top = r.y1 - gh / 2;
    const QZ::GP::Point& origin = picture.getOrigin();
    // Without clipping the limits are the picture's edges seen from its origin: with origin.x =
    // 10, x runs from -10 up to the width minus 10.
    const QZ::GP::Rect area = picture.isClipping()
                                  ? picture.getClipRect()
                                  : QZ::GP::Rect(-origin.x, -origin.y, picture.getWidth() - origin.x,
                                                 picture.getHeight() - origin.y);
    for (int32_t j = 0; j < H; ++j) {
        const int32_t y = top + j;
        if (y < area.y1 || y >= area.y2)
            continue;
        // Dividing by H - 1 puts the last row on the frame's far edge, one past its pixels. The
        // limits on y0 and y1 keep the sampling in this frame; otherwise the next frame of the
        // strip would bleed in.
        const float sy = float(frameTop) + float(j) / float(H - 1) * float(fh);
        const int32_t y0 = std::clamp(int32_t(sy), frameTop, frameTop + fh - 1);
        const int32_t y1 = std::min(y0 + 1, frameTop + fh - 1);
        const float fy = sy - std::floor(sy);
        for (int32_t i = 0; i < W; ++i) {
            const int32_t x = left + i;
            if (x < area.x1 || x >= area.x2)
                continue;
            const float sx = float(frameLeft) + float(i) * (1.0f / float(W - 1)) * float(fw);
            const int32_t x0 = std::clamp(int32_t(sx), frameLeft, frameLeft + fw - 1);
            const int32_t x1 = std::min(x0 + 1, frameLeft + fw - 1);
            const float fx = sx - std::floor(sx);
            const uint32_t upper = interpolateColor(source->getPixel(x0, y0), source->getPixel(x1, y0), fx);
            const uint32_t lower = interpolateColor(source->getPixel(x0, y1), source->getPixel(x1, y1), fx);
            // Through the picture's own pixel primitive: a window's picture
            // sends it to the window's surface, a plain one lays it over its
            // pixels (an opaque frame replaces them).
            picture.setPixelUC(x, y, interpolateColor(upper, lower, fy));
        }
    }
}

} // namespace QZ::VANE::GUI
