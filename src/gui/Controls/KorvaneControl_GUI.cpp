/*
 * Draws soft dots and lines by working out a weight for each pixel a shape may touch and handing
 * it to plot, the one place that writes pixels. A line is a chain of round dots, so its soft edge
 * comes from drawAntiAliasedPixelC. No state is kept between calls: plot looks up the writable
 * area anew for each pixel it considers.
 */
#include "src/gui/Controls/KorvaneControl_GUI.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace QZ::VANE::GUI {

namespace {
// Weights at or below this write nothing.
constexpr float kMinWeight = 1.0f / 256.0f;
// A line shorter than this along both axes is no line.
constexpr float kMinLineExtent = 1e-20f;

// Where a pixel may be written: the clip rectangle while clipping (it never
// reaches outside the picture), otherwise the picture itself.
QZ::GP::Rect writableArea(const QZ::UIA::Picture& picture)
{
    if (picture.isClipping())
        return picture.getClipRect();
    // Coordinates are relative to the origin: with origin (10, 5) a 100 by 50 picture spans (-10,
    // -5) to (90, 45), the far edges excluded.
    const QZ::GP::Point& origin = picture.getOrigin();
    return {-origin.x, -origin.y, picture.getWidth() - origin.x, picture.getHeight() - origin.y};
}

// The pixel columns (or rows) a shape reaching half either side of centre
// touches: from the rounded (centre − half − 0.5) to the rounded
// (centre + half − 0.5).
void spanOf(float centre, float half, int32_t& from, int32_t& to)
{
    // lround rounds halves away from zero, so the range can hold a pixel the shape only borders:
    // centre 10 and half 1 give 9 to 11, though the shape ends at 11.0. Both callers give such a
    // pixel no weight.
    from = int32_t(std::lround(centre - half - 0.5f));
    to = int32_t(std::lround(centre + half - 0.5f));
}
} // namespace

uint32_t KorvaneControl::weightedColour(uint32_t colour, float weight)
{
    // Alpha 255 at weight 0.5 gives 127.5, cut to 127. The cap at 255 matters for weights above 1,
    // whose top bits the shift would drop. The weight must not be negative.
    const uint32_t alpha = uint32_t(float(colour >> 24) * weight);
    return (std::min<uint32_t>(alpha, 255u) << 24) | (colour & 0x00FFFFFFu);
}

void KorvaneControl::plot(QZ::UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour, float weight)
{
    // The negated test also rejects a NaN weight.
    if (!(weight > kMinWeight))
        return;
    const QZ::GP::Rect area = writableArea(picture);
    if (x < area.x1 || x >= area.x2 || y < area.y1 || y >= area.y2)
        return;
    picture.setPixelUC(x, y, weightedColour(colour, weight));
}

void KorvaneControl::drawAntiAliasedPixelR(QZ::UIA::Picture& picture, float x, float y, uint32_t colour, float size)
{
    // Non-finite coordinates must stop here, since lround has no defined result for them.
    if (!(size > 0.0f) || !std::isfinite(x) || !std::isfinite(y))
        return;
    const float h = size * 0.5f;
    int32_t i0, i1, j0, j1;
    spanOf(x, h, i0, i1);
    spanOf(y, h, j0, j1);
    for (int32_t j = j0; j <= j1; ++j) {
        // Overlap of the row with the square: size 2 at y = 10.5 covers 9.5 to 11.5, so rows 9, 10
        // and 11 get 0.5, 1 and 0.5.
        const float dy = std::min(float(j + 1), y + h) - std::max(float(j), y - h);
        if (dy <= 0.0f)
            continue;
        for (int32_t i = i0; i <= i1; ++i) {
            const float dx = std::min(float(i + 1), x + h) - std::max(float(i), x - h);
            if (dx > 0.0f)
                plot(picture, i, j, colour, dx * dy / size);
        }
    }
}

void KorvaneControl::drawAntiAliasedPixelC(QZ::UIA::Picture& picture, float x, float y, uint32_t colour, float size)
{
    if (!(size > 0.0f) || !std::isfinite(x) || !std::isfinite(y))
        return;
    const float r = size * 0.5f;
    int32_t i0, i1, j0, j1;
    spanOf(x, r, i0, i1);
    spanOf(y, r, j0, j1);
    for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t i = i0; i <= i1; ++i) {
            const float d = std::hypot(float(i) + 0.5f - x, float(j) + 0.5f - y);
            // Size 2 gives r = 1 and a fade length of 1.5: a pixel centre 0.75 away has v = 0.5
            // and is drawn at weight 0.25.
            const float v = std::clamp(1.0f - d / (r + 0.5f), 0.0f, 1.0f);
            plot(picture, i, j, colour, v * v);
        }
    }
}

void KorvaneControl::drawAntiAliasedLine(QZ::UIA::Picture& picture, const QZ::VANE::TOOLS::MathVector& from,
                                         const QZ::VANE::TOOLS::MathVector& to, uint32_t colour,
                                         const QZ::GP::Rect& clip, float size)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    if (std::fabs(dx) < kMinLineExtent && std::fabs(dy) < kMinLineExtent)
        return;
    // Stepping along the longer axis keeps the slope within -1 to 1, so unit steps leave no gaps.
    // It also keeps the divisor below from being zero.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    float u0 = xMajor ? from.x : from.y;
    float v0 = xMajor ? from.y : from.x;
    float u1 = xMajor ? to.x : to.y;
    float v1 = xMajor ? to.y : to.x;
    // The loop only counts upwards, so the ends are put in ascending order; v is swapped along to
    // stay on the same line.
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const float m = (v1 - v0) / (u1 - u0);
    const float c = v0 - m * u0;
    if (m != 0.0f) {
        // Recomputed from the line, only against rounding at the ends.
        const float ua = (v0 - c) / m;
        const float ub = (v1 - c) / m;
        u0 = std::min({u0, ua, ub});
        u1 = std::max({u1, ua, ub});
    }
    // This only shortens the loop along the main axis; plot still checks each pixel. A line from x
    // = 3 to 12 with clip 5 to 10 places dots at 5 to 10. Without overlap u0 exceeds u1 and
    // nothing is drawn.
    u0 = std::max(u0, float(xMajor ? clip.x1 : clip.y1));
    u1 = std::min(u1, float(xMajor ? clip.x2 : clip.y2));
    // Nothing may return between this call and endLineBunch, or the bunch stays open.
    picture.beginLineBunch();
    for (float u = u0; u <= u1; u += 1.0f) {
        const float v = u * m + c;
        if (xMajor)
            drawAntiAliasedPixelC(picture, u, v, colour, size);
        else
            drawAntiAliasedPixelC(picture, v, u, colour, size);
    }
    picture.endLineBunch();
}

} // namespace QZ::VANE::GUI
