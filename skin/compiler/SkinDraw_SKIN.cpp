/*
 * Shapes are laid down pixel by pixel: the disc, segment, ring and rounded-box functions measure
 * how far a pixel's centre lies from an edge, turn that into coverage and hand it to
 * SkinFrame::blend, which clips to the frame and passes on to blendSkinPixel. bevelBox skips that
 * path and writes rows and lines straight into the picture. The noise and material functions keep
 * no state and draw their randomness from skinHash, so equal arguments repeat. SkinPalette reads a
 * picture's options and leaves a failure in an error string that its owner checks afterwards.
 */
#include "skin/compiler/SkinDraw_SKIN.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvane_skin {

using QZ::UIA::Picture;

uint32_t shadeColour(uint32_t colour, double amount)
{
    // The target takes over the colour's own alpha, so the mix moves only red, green and blue.
    // Amounts beyond 1 or -1 stop at pure white or black. 0xFF808080 with 0.5 goes from 128 to 192
    // in each channel, giving 0xFFC0C0C0.
    const uint32_t toward = (colour & 0xFF000000) | (amount > 0 ? 0x00FFFFFF : 0);
    return mixColour(colour, toward, std::min(1.0, std::fabs(amount)));
}

uint32_t withAlpha(uint32_t colour, double alpha)
{
    // Rounds instead of truncating: an alpha of 0.5 is 127.5 and becomes 0x80.
    return (colour & 0x00FFFFFF) | (uint32_t(std::lround(clampUnit(alpha) * 255)) << 24);
}

// Half coverage of opaque white on opaque black gives srcA 0.5, outA 1 and weights of 0.5 each, so
// the channels become 128 and the pixel stays opaque.
void blendSkinPixel(Picture& picture, int32_t x, int32_t y, uint32_t colour, double coverage)
{
    if (x < 0 || y < 0 || x >= picture.getWidth() || y >= picture.getHeight() || coverage <= 0)
        return;
    const double srcA = ((colour >> 24) / 255.0) * std::min(coverage, 1.0);
    uint32_t& dst = picture.getData()[int64_t(y) * picture.getWidth() + x];
    const double dstA = (dst >> 24) / 255.0;
    const double outA = srcA + dstA * (1 - srcA);
    // Two fully transparent layers would make the weights below divide by zero.
    if (outA <= 0) {
        dst = 0;
        return;
    }
    // Every value is at least 0, so adding a half and truncating rounds.
    uint32_t out = uint32_t(outA * 255 + 0.5) << 24;
    const double keep = dstA * (1 - srcA) / outA, take = srcA / outA;
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= std::min(255u, uint32_t(s * take + d * keep + 0.5)) << shift;
    }
    dst = out;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // t is the foot of the perpendicular, held to the segment's ends; a segment of no length
    // counts as its point a. From (0,0) to (10,0), the point (13,4) gets t = 1.3, cut to 1, and so
    // the distance 5.
    const double t = len2 > 0 ? clampUnit(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
    return skinLength(px - (ax + t * dx), py - (ay + t * dy));
}

double skinHash(int32_t x, int32_t y, uint32_t seed)
{
    // Going through uint32_t keeps a negative coordinate to its own 32 bits; a sign-extended y
    // would overwrite the half that holds x.
    uint64_t h = (uint64_t(uint32_t(x)) << 32 | uint32_t(y)) ^ (uint64_t(seed) * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    // The upper 53 bits fit a double exactly, so the quotient stays below 1.
    return double(h >> 11) / double(1ULL << 53);
}

double skinValueNoise(double x, double y, uint32_t seed)
{
    // floor, unlike a plain cast, also works below zero: x = -0.25 lies in cell -1 at fraction
    // 0.75, so the noise has no break at the axes.
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    // The curve is flat at 0 and 1, so neighbouring cells meet without a visible crease along the
    // lattice.
    const auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double top = skinHash(ix, iy, seed) + (skinHash(ix + 1, iy, seed) - skinHash(ix, iy, seed)) * tx;
    const double bottom =
        skinHash(ix, iy + 1, seed) + (skinHash(ix + 1, iy + 1, seed) - skinHash(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// The brightness a material adds at a point (about -1 to 1), from the seed.
double materialTexture(const std::string& material, int32_t x, int32_t y, uint32_t seed)
{
    if (material == "tolex") {
        // Pebbled vinyl: small bumps lit from above, a faint mottle.
        const double here = skinValueNoise(x / 1.7, y / 1.7, seed);
        // The difference from the sample one pixel higher acts as a slope: level stretches add
        // nothing. The mottle uses seed + 1 so that it doesn't follow the bumps.
        const double above = skinValueNoise(x / 1.7, (y - 1) / 1.7, seed);
        return 1.6 * (above - here) + 0.3 * (skinValueNoise(x / 11.0, y / 11.0, seed + 1) - 0.5);
    }
    // x + y is constant along a diagonal, and the sine runs through 0, 1, 0, -1 as it grows, which
    // makes the repeat.
    if (material == "tweed") {
        // Diagonal twill with a four-pixel repeat, uneven threads.
        return 0.5 * std::sin((x + y) * std::numbers::pi / 2) + 0.35 * (skinHash(x, y, seed) - 0.5) +
               0.25 * (skinValueNoise(x / 9.0, y / 9.0, seed + 1) - 0.5);
    }
    if (material == "leather") {
        const double here = skinValueNoise(x / 3.5, y / 3.0, seed);
        const double above = skinValueNoise(x / 3.5, (y - 1.5) / 3.0, seed);
        return 1.2 * (above - here) + 0.5 * (skinValueNoise(x / 20.0, y / 16.0, seed + 1) - 0.5);
    }
    // Hashing with x fixed at 0 gives the whole row one value; only the second term varies along
    // it.
    if (material == "brushed") {
        // Fine horizontal streaks that change slowly along each row.
        return 0.5 * (skinHash(0, y, seed) - 0.5) + 0.4 * (skinValueNoise(x / 37.0, y * 0.9, seed + 1) - 0.5);
    }
    if (material == "painted") {
        // Steel under paint: a sparse fine speckle and a faint cloud.
        const double speckle = skinHash(x, y, seed);
        // The hash is evenly spread, so about 12 in 100 pixels get darker, 10 in 100 get lighter
        // and the rest show only the cloud.
        return (speckle < 0.12 ? -0.25 : speckle > 0.9 ? 0.2 : 0) + 0.25 * (skinValueNoise(x / 24.0, y / 24.0, seed + 1) - 0.5);
    }
    if (material == "wood") {
        // Grain lines running along the board, bent by a slow wave.
        const double bend = 9 * skinValueNoise(x / 90.0, y / 30.0, seed);
        const double line = std::sin((y + bend) * 0.55 + 3 * skinValueNoise(x / 25.0, y / 6.0, seed + 1));
        // Cubing keeps the sign but flattens the middle (0.5 becomes 0.125), which leaves narrow
        // grain lines with calm wood between them.
        return 0.55 * line * line * line + 0.35 * (skinValueNoise(x / 6.0, y * 1.3, seed + 2) - 0.5);
    }
    return 0;
}

void SkinFrame::blend(int32_t px, int32_t py, uint32_t colour, double coverage)
{
    // The test comes before the offset is added because blendSkinPixel clips only to the whole
    // picture; without it a shape crossing the edge would run into the next frame of the strip.
    if (px >= 0 && py >= 0 && px < w && py < h)
        blendSkinPixel(picture, x + px, y + py, colour, coverage);
}

uint32_t SkinPalette::colour(const char* key, uint32_t fallback)
{
    const auto found = m_def.options.find(key);
    int64_t value = 0;
    if (found == m_def.options.end())
        return fallback;
    // A missing key is no error, but text that isn't a number leaves a reason that makes
    // paintSkinPicture return false. A later failure replaces an earlier one.
    if (!parseSkinNumber(found->second, value))
        m_error = std::string("colour ") + key + " is not a number";
    return uint32_t(value);
}

double SkinPalette::number(const char* key, double fallback)
{
    const auto found = m_def.options.find(key);
    if (found == m_def.options.end())
        return fallback;
    try {
        size_t used = 0;
        const double value = std::stod(found->second, &used);
        // stod stops at the first character it can't use, so "12px" parses as 12 with used = 2 of
        // 4 and is refused. Text with no number at all throws and reaches the same error.
        if (used == found->second.size())
            return value;
    } catch (...) {
    }
    m_error = std::string(key) + " is not a number";
    return fallback;
}

std::string SkinPalette::text(const char* key, const char* fallback) const
{
    const auto found = m_def.options.find(key);
    return found == m_def.options.end() ? fallback : found->second;
}

void fillDisc(SkinFrame& f, double cx, double cy, double r, uint32_t inner, uint32_t outer)
{
    for (int32_t y = std::max(0, int32_t(cy - r - 1)); y < std::min(f.h, int32_t(cy + r + 2)); ++y)
        for (int32_t x = std::max(0, int32_t(cx - r - 1)); x < std::min(f.w, int32_t(cx + r + 2)); ++x) {
            const double d = skinLength(x + 0.5 - cx, y + 0.5 - cy);
            // The gradient spans the frame's diagonal, not the disc's, so a small disc shows only
            // the part of it that its place in the frame covers. Equal inner and outer colours
            // give a flat disc.
            const double shade = clampUnit((x + y + 1.0) / double(f.w + f.h)); // lit from the top left
            // Coverage falls over one pixel around the radius: for r = 5 a centre at distance 4.5
            // is full, at 5 half and at 5.5 empty.
            f.blend(x, y, mixColour(inner, outer, shade), clampUnit(r - d + 0.5));
        }
}

void strokeSegment(SkinFrame& f, double ax, double ay, double bx, double by, double halfWidth, uint32_t colour)
{
    const int32_t x0 = std::max(0, int32_t(std::min(ax, bx) - halfWidth - 2));
    const int32_t x1 = std::min(f.w, int32_t(std::max(ax, bx) + halfWidth + 2));
    const int32_t y0 = std::max(0, int32_t(std::min(ay, by) - halfWidth - 2));
    const int32_t y1 = std::min(f.h, int32_t(std::max(ay, by) + halfWidth + 2));
    // Distance to the segment rather than to its line gives the stroke round ends. A halfWidth
    // under 0.5 never reaches full coverage: 0.35 peaks at 0.85.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            f.blend(x, y, colour, clampUnit(halfWidth - segmentDistance(x + 0.5, y + 0.5, ax, ay, bx, by) + 0.5));
}

void fillRing(SkinFrame& f, double cx, double cy, double r1, double r2, uint32_t colour)
{
    for (int32_t y = std::max(0, int32_t(cy - r2 - 1)); y < std::min(f.h, int32_t(cy + r2 + 2)); ++y)
        for (int32_t x = std::max(0, int32_t(cx - r2 - 1)); x < std::min(f.w, int32_t(cx + r2 + 2)); ++x) {
            const double d = skinLength(x + 0.5 - cx, y + 0.5 - cy);
            // The smaller of the outer and inner ramps wins, so a ring thinner than a pixel fades
            // instead of vanishing: 0.8 wide, it still reaches 0.9 midway.
            f.blend(x, y, colour, std::min(clampUnit(r2 - d + 0.5), clampUnit(d - r1 + 0.5)));
        }
}

namespace {

// Signed distance to a rounded box (negative inside).
double roundBoxDistance(double px, double py, double x0, double y0, double x1, double y1, double radius)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The box is shrunk by the radius, measured as a square one and grown back by subtracting the
    // radius. For a box from 0 to 10 with radius 2, the centre gives -3 - 2 = -5 and the corner
    // pixel's centre (0.5, 0.5) gives about 0.12, just outside.
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    return skinLength(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

} // namespace

void fillRoundBox(SkinFrame& f, double x0, double y0, double x1, double y1, double radius, uint32_t colour)
{
    for (int32_t y = std::max(0, int32_t(y0) - 1); y < std::min(f.h, int32_t(y1) + 2); ++y)
        for (int32_t x = std::max(0, int32_t(x0) - 1); x < std::min(f.w, int32_t(x1) + 2); ++x)
            f.blend(x, y, colour, clampUnit(0.5 - roundBoxDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, radius)));
}

void strokeRoundBox(SkinFrame& f, double x0, double y0, double x1, double y1, double radius, double width,
                    uint32_t colour)
{
    for (int32_t y = std::max(0, int32_t(y0) - 1); y < std::min(f.h, int32_t(y1) + 2); ++y)
        for (int32_t x = std::max(0, int32_t(x0) - 1); x < std::min(f.w, int32_t(x1) + 2); ++x) {
            const double d = roundBoxDistance(x + 0.5, y + 0.5, x0, y0, x1, y1, radius);
            // The stroke lies inside the outline, from d = -width to 0. With whole-number edges
            // and width 1, the outermost pixels have d = -0.5 and are full, while the next ones
            // have -1.5 and stay empty.
            f.blend(x, y, colour, std::min(clampUnit(0.5 - d), clampUnit(d + width + 0.5)));
        }
}

void fillTriangle(SkinFrame& f, const double p[6], uint32_t colour)
{
    const auto edge = [](double ax, double ay, double bx, double by, double x, double y) {
        return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    };
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double e1 = edge(p[0], p[1], p[2], p[3], px, py), e2 = edge(p[2], p[3], p[4], p[5], px, py),
                         e3 = edge(p[4], p[5], p[0], p[1], px, py);
            // Accepting all signs positive or all negative lets the corners come in either
            // winding. Coverage is all or nothing, so these edges aren't smoothed.
            if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0))
                f.blend(x, y, colour, 1);
        }
}

void bevelBox(SkinFrame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom, uint32_t light,
              uint32_t dark)
{
    // Nothing here clips to the frame, so the caller must pass a box that fits inside it. Dividing
    // by h - 1 lets the last row reach bottom exactly; a one-row box takes top.
    for (int32_t row = 0; row < h; ++row)
        f.picture.fillArea(f.x + x, f.y + y + row, w, 1, mixColour(top, bottom, h > 1 ? double(row) / (h - 1) : 0));
    f.picture.drawLineH(f.x + x, f.y + y, w, light);
    f.picture.drawLineV(f.x + x, f.y + y, h, light);
    // Drawn after the light lines, so the dark edges own the top right and bottom left corners
    // they share.
    f.picture.drawLineH(f.x + x, f.y + y + h - 1, w, dark);
    f.picture.drawLineV(f.x + x + w - 1, f.y + y, h, dark);
}

void drawScrew(SkinFrame& f, double cx, double cy, double r, double angle, uint32_t metal)
{
    fillDisc(f, cx + 0.6, cy + 0.8, r + 0.6, 0x70000000, 0x70000000); // its shadow on the plate
    fillDisc(f, cx, cy, r, shadeColour(metal, 0.45), shadeColour(metal, -0.45));
    fillRing(f, cx, cy, r - 0.8, r, withAlpha(shadeColour(metal, -0.6), 0.7));
    const double dx = std::cos(angle) * r * 0.75, dy = std::sin(angle) * r * 0.75;
    // The lower limit keeps the slot visible on small heads: at r = 3 the scaled half width would
    // be 0.48.
    strokeSegment(f, cx - dx, cy - dy, cx + dx, cy + dy, std::max(0.5, r * 0.16), withAlpha(shadeColour(metal, -0.7), 0.9));
    // A faint light line just below and right of the slot reads as its lit far edge.
    strokeSegment(f, cx - dx + 0.5, cy - dy + 0.6, cx + dx + 0.5, cy + dy + 0.6, 0.35, withAlpha(kSkinWhite, 0.35));
}

} // namespace korvane_skin
