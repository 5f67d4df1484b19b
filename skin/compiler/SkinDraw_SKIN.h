// The drawing primitives the skin's painters share: colour arithmetic,
// blending with coverage, anti-aliased discs, segments, rounded boxes and
// triangles inside one frame of a strip, a frame's options, and
// deterministic noise for the materials (the same seed always gives the
// same picture).
#pragma once

#include "skin/compiler/SkinSource_SKIN.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace korvane_skin {

constexpr uint32_t kSkinWhite = 0xFFFFFFFF;
constexpr uint32_t kSkinBlack = 0xFF000000;

inline double clampUnit(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// The length of (x, y); the painters' loops call it for every pixel.
inline double skinLength(double x, double y) { return std::sqrt(x * x + y * y); }

// A colour between a and b (t from 0 to 1), every channel alike.
inline uint32_t mixColour(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        const double c = ca + (cb - ca) * t + 0.5;
        out |= uint32_t(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
    }
    return out;
}
// Lighter toward white for amount > 0, darker toward black for amount < 0.
uint32_t shadeColour(uint32_t colour, double amount);
// The colour with its alpha byte replaced.
uint32_t withAlpha(uint32_t colour, double alpha);
// Lays colour over the pixel with the given coverage (straight alpha).
void blendSkinPixel(QZ::UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour, double coverage);
// Distance from (px, py) to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by);

// A hash of the integer point and the seed, evenly spread over [0, 1).
double skinHash(int32_t x, int32_t y, uint32_t seed);
// Smooth value noise in [0, 1): the hash on the integer lattice, blended.
double skinValueNoise(double x, double y, uint32_t seed);

// The brightness a material (tolex, tweed, leather, brushed, painted, wood; other
// names are smooth) adds at a point, about -1 to 1, the same for a seed.
double materialTexture(const std::string& material, int32_t x, int32_t y, uint32_t seed);

struct SkinFrame {
    QZ::UIA::Picture& picture;
    int32_t x, y, w, h; // the frame's place in the picture
    uint32_t index, count;
    double position() const { return count > 1 ? double(index) / double(count - 1) : 1.0; }
    // Blends at a point of the frame; points outside the frame are left alone.
    void blend(int32_t px, int32_t py, uint32_t colour, double coverage);
};

// A picture's keys: colours, numbers and words, with a fallback each.
class SkinPalette {
public:
    SkinPalette(const PictureDef& def, std::string& error, std::string fontFolder = {})
        : m_def(def), m_error(error), m_fontFolder(std::move(fontFolder))
    {
    }
    uint32_t colour(const char* key, uint32_t fallback);
    double number(const char* key, double fallback);
    std::string text(const char* key, const char* fallback) const;
    bool has(const char* key) const { return m_def.options.count(key) != 0; }
    const PictureDef& def() const { return m_def; }
    void fail(const std::string& what) { m_error = what; }
    // Where the TrueType files a picture names (a logo's typeface) are read.
    const std::string& fontFolder() const { return m_fontFolder; }
    // Pixels a painter keeps from one frame of the picture to the next (the
    // parts every frame shares); empty at the first frame.
    std::vector<uint32_t>& shared() { return m_shared; }

private:
    const PictureDef& m_def;
    std::string& m_error;
    std::string m_fontFolder;
    std::vector<uint32_t> m_shared;
};

// A disc shaded from inner (top left) to outer (bottom right).
void fillDisc(SkinFrame& f, double cx, double cy, double r, uint32_t inner, uint32_t outer);
void strokeSegment(SkinFrame& f, double ax, double ay, double bx, double by, double halfWidth, uint32_t colour);
// A ring between radii r1 < r2, one colour.
void fillRing(SkinFrame& f, double cx, double cy, double r1, double r2, uint32_t colour);
// An anti-aliased box with rounded corners (radius 0: square).
void fillRoundBox(SkinFrame& f, double x0, double y0, double x1, double y1, double radius, uint32_t colour);
void strokeRoundBox(SkinFrame& f, double x0, double y0, double x1, double y1, double radius, double width,
                    uint32_t colour);
void fillTriangle(SkinFrame& f, const double p[6], uint32_t colour);
// A raised box: face gradient, light top and left edges, dark bottom and right.
void bevelBox(SkinFrame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom, uint32_t light,
              uint32_t dark);
// A slotted screw head of radius r with its slot at the angle (radians).
void drawScrew(SkinFrame& f, double cx, double cy, double r, double angle, uint32_t metal);

} // namespace korvane_skin
