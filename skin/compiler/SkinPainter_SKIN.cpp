#include "skin/compiler/SkinPainter_SKIN.h"

#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Fonts/PictureFont_XGL.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace korvane_skin {

namespace {

using QZ::UIA::Picture;

// A colour between a and b (t from 0 to 1), every channel alike.
uint32_t mixColour(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// Lays colour over the pixel with the given coverage (straight alpha).
void blendSkinPixel(Picture& picture, int32_t x, int32_t y, uint32_t colour, double coverage)
{
    if (x < 0 || y < 0 || x >= picture.getWidth() || y >= picture.getHeight() || coverage <= 0)
        return;
    const double srcA = ((colour >> 24) / 255.0) * std::min(coverage, 1.0);
    uint32_t& dst = picture.getData()[int64_t(y) * picture.getWidth() + x];
    const double dstA = (dst >> 24) / 255.0;
    const double outA = srcA + dstA * (1 - srcA);
    if (outA <= 0) {
        dst = 0;
        return;
    }
    uint32_t out = uint32_t(std::lround(outA * 255)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double s = (colour >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= uint32_t(std::lround((s * srcA + d * dstA * (1 - srcA)) / outA)) << shift;
    }
    dst = out;
}

double clampUnit(double v) { return std::clamp(v, 0.0, 1.0); }

// Distance from (px, py) to the segment a-b.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? clampUnit(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct SkinFrame {
    Picture& picture;
    int32_t x, y, w, h; // the frame's place in the picture
    uint32_t index, count;
    double position() const { return count > 1 ? double(index) / double(count - 1) : 1.0; }
};

class SkinPalette {
public:
    SkinPalette(const PictureDef& def, std::string& error) : m_def(def), m_error(error) {}
    uint32_t colour(const char* key, uint32_t fallback)
    {
        const auto found = m_def.options.find(key);
        int64_t value = 0;
        if (found == m_def.options.end())
            return fallback;
        if (!parseSkinNumber(found->second, value))
            m_error = std::string("colour ") + key + " is not a number";
        return uint32_t(value);
    }

    std::string text(const char* key, const char* fallback) const
    {
        const auto found = m_def.options.find(key);
        return found == m_def.options.end() ? fallback : found->second;
    }

private:
    const PictureDef& m_def;
    std::string& m_error;
};

void fillDisc(SkinFrame& f, double cx, double cy, double r, uint32_t inner, uint32_t outer)
{
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double shade = clampUnit((x + y + 1.0) / double(f.w + f.h)); // lit from the top left
            blendSkinPixel(f.picture, f.x + x, f.y + y, mixColour(inner, outer, shade), clampUnit(r - d + 0.5));
        }
}

void strokeSegment(SkinFrame& f, double ax, double ay, double bx, double by, double halfWidth, uint32_t colour)
{
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x)
            blendSkinPixel(f.picture, f.x + x, f.y + y, colour,
                           clampUnit(halfWidth - segmentDistance(x + 0.5, y + 0.5, ax, ay, bx, by) + 0.5));
}

// A raised box: face gradient, light top and left edges, dark bottom and right.
void bevelBox(SkinFrame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t top, uint32_t bottom, uint32_t light,
              uint32_t dark)
{
    for (int32_t row = 0; row < h; ++row)
        f.picture.fillArea(f.x + x, f.y + y + row, w, 1, mixColour(top, bottom, h > 1 ? double(row) / (h - 1) : 0));
    f.picture.drawLineH(f.x + x, f.y + y, w, light);
    f.picture.drawLineV(f.x + x, f.y + y, h, light);
    f.picture.drawLineH(f.x + x, f.y + y + h - 1, w, dark);
    f.picture.drawLineV(f.x + x + w - 1, f.y + y, h, dark);
}

void paintPanel(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF3C3F44);
    const uint32_t lift = mixColour(face, 0xFFFFFFFF, 0.06 * f.index);
    bevelBox(f, 0, 0, f.w, f.h, mixColour(lift, 0xFFFFFFFF, 0.08), mixColour(lift, 0xFF000000, 0.12),
             p.colour("light", mixColour(face, 0xFFFFFFFF, 0.3)), p.colour("dark", mixColour(face, 0xFF000000, 0.5)));
}

void paintKnob(SkinFrame& f, SkinPalette& p)
{
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0 - 1;
    const uint32_t face = p.colour("face", 0xFF2A2C30);
    fillDisc(f, cx, cy, r, p.colour("rim", mixColour(face, 0xFFFFFFFF, 0.35)), mixColour(face, 0xFF000000, 0.4));
    fillDisc(f, cx, cy, r - std::max(1.0, r / 8), mixColour(face, 0xFFFFFFFF, 0.15), face);
    // The pointer sweeps 300 degrees, from 7 o'clock to 5 o'clock.
    const double angle = (-150.0 + 300.0 * f.position()) * std::numbers::pi / 180.0;
    const double inner = r * 0.25, outer = r * 0.85;
    strokeSegment(f, cx + std::sin(angle) * inner, cy - std::cos(angle) * inner, cx + std::sin(angle) * outer,
                  cy - std::cos(angle) * outer, std::max(0.75, r / 12), p.colour("mark", 0xFFF0F0F0));
}

void paintButton(SkinFrame& f, SkinPalette& p)
{
    // Frames in the switch's order: up, down, hot, disabled (then repeats).
    const uint32_t face = p.colour("face", 0xFF50545A);
    const uint32_t light = mixColour(face, 0xFFFFFFFF, 0.35), dark = mixColour(face, 0xFF000000, 0.5);
    const uint32_t state = f.index % 4;
    const uint32_t top = state == 1 ? mixColour(face, 0xFF000000, 0.25)
                       : state == 2 ? mixColour(face, 0xFFFFFFFF, 0.2)
                       : state == 3 ? mixColour(face, 0xFF808080, 0.6)
                                    : mixColour(face, 0xFFFFFFFF, 0.1);
    f.picture.fillArea(f.x, f.y, f.w, f.h, 0);
    bevelBox(f, 0, 0, f.w, f.h, top, mixColour(top, 0xFF000000, 0.15), state == 1 ? dark : light,
             state == 1 ? light : dark);
}

void paintLed(SkinFrame& f, SkinPalette& p)
{
    const uint32_t on = p.colour("face", 0xFF30E040);
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) / 2.0 - 1;
    const bool lit = f.index % 2 == 1;
    const uint32_t body = lit ? on : mixColour(on, 0xFF000000, 0.7);
    fillDisc(f, cx, cy, r, mixColour(body, 0xFFFFFFFF, lit ? 0.5 : 0.15), body);
    fillDisc(f, cx - r / 3, cy - r / 3, r / 4, 0x80FFFFFF, 0x40FFFFFF);
}

void paintMeter(SkinFrame& f, SkinPalette& p)
{
    const uint32_t lit = p.colour("face", 0xFF40D060), peak = p.colour("peak", 0xFFE04030);
    const uint32_t off = p.colour("off", 0xFF202224);
    f.picture.fillArea(f.x, f.y, f.w, f.h, p.colour("back", 0xFF101112));
    const bool across = f.w >= f.h;
    const int32_t length = across ? f.w : f.h, segments = std::max(1, (length - 1) / 4);
    const int32_t litCount = int32_t(std::lround(f.position() * segments));
    for (int32_t s = 0; s < segments; ++s) {
        const uint32_t colour = s >= litCount ? off : s >= segments * 4 / 5 ? peak : lit;
        if (across)
            f.picture.fillArea(f.x + 1 + s * 4, f.y + 1, 3, f.h - 2, colour);
        else
            f.picture.fillArea(f.x + 1, f.y + f.h - 4 - s * 4, f.w - 2, 3, colour);
    }
}

// Corners of the arrow triangle pointing in dir, inside the frame.
void arrowPoints(const SkinFrame& f, const std::string& dir, double pts[6])
{
    const double l = f.w * 0.25, r = f.w * 0.75, t = f.h * 0.25, b = f.h * 0.75, mx = f.w / 2.0, my = f.h / 2.0;
    const double up[6] = {l, b, r, b, mx, t}, down[6] = {l, t, r, t, mx, b};
    const double left[6] = {r, t, r, b, l, my}, right[6] = {l, t, l, b, r, my};
    const double* chosen = dir == "up" ? up : dir == "left" ? left : dir == "right" ? right : down;
    std::copy(chosen, chosen + 6, pts);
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
            if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0))
                blendSkinPixel(f.picture, f.x + x, f.y + y, colour, 1);
        }
}

void paintArrow(SkinFrame& f, SkinPalette& p)
{
    paintButton(f, p);
    double pts[6];
    arrowPoints(f, p.text("dir", "down"), pts);
    fillTriangle(f, pts, f.index % 4 == 3 ? 0xFF8A8A8A : p.colour("mark", 0xFFE8E8E8));
}

void paintIcon(SkinFrame& f, SkinPalette& p)
{
    // Each frame its own simple shape, so that every icon of a strip differs.
    const uint32_t mark = p.colour("mark", 0xFFE0E0E0);
    const double cx = f.w / 2.0, cy = f.h / 2.0, r = std::min(f.w, f.h) * 0.35;
    const double half = std::max(0.75, r / 5);
    switch (f.index % 6) {
    case 0: fillDisc(f, cx, cy, r, mark, mark); break;
    case 1: f.picture.fillArea(f.x + int32_t(cx - r), f.y + int32_t(cy - r), int32_t(2 * r), int32_t(2 * r), mark); break;
    case 2: {
        const double pts[6] = {cx - r, cy + r, cx + r, cy + r, cx, cy - r};
        fillTriangle(f, pts, mark);
        break;
    }
    case 3:
        strokeSegment(f, cx - r, cy, cx + r, cy, half, mark);
        strokeSegment(f, cx, cy - r, cx, cy + r, half, mark);
        break;
    case 4:
        strokeSegment(f, cx - r, cy - r, cx + r, cy + r, half, mark);
        strokeSegment(f, cx - r, cy + r, cx + r, cy - r, half, mark);
        break;
    default: {
        const double top[6] = {cx - r, cy, cx + r, cy, cx, cy - r}, bottom[6] = {cx - r, cy, cx + r, cy, cx, cy + r};
        fillTriangle(f, top, mark);
        fillTriangle(f, bottom, mark);
    }
    }
    // Icons of the second and later rounds get a dot, so they stay distinct.
    for (uint32_t dot = 0; dot < f.index / 6 && dot < 4; ++dot)
        f.picture.fillArea(f.x + 1 + int32_t(dot) * 3, f.y + f.h - 3, 2, 2, mark);
}

void paintPlain(SkinFrame& f, SkinPalette& p)
{
    const uint32_t face = p.colour("face", 0xFF44474C);
    f.picture.fillArea(f.x, f.y, f.w, f.h, face);
    f.picture.drawRectangle(f.x, f.y, f.w, f.h, p.colour("edge", mixColour(face, 0xFFFFFFFF, 0.25)));
    // A frame strip shows which frame it is as a bar along the bottom.
    if (f.count > 1 && f.w > 2 && f.h > 2)
        f.picture.fillArea(f.x + 1, f.y + f.h - 2, int32_t(std::lround((f.w - 2) * f.position())), 1,
                           p.colour("mark", 0xFFE0A030));
}

using SkinFramePainter = void (*)(SkinFrame&, SkinPalette&);
const std::map<std::string, SkinFramePainter> kSkinPainters = {
    {"panel", paintPanel}, {"knob", paintKnob},   {"button", paintButton}, {"led", paintLed},
    {"meter", paintMeter}, {"icons", paintIcon}, {"arrow", paintArrow},   {"plain", paintPlain},
};

} // namespace

bool paintSkinPicture(const PictureDef& def, Picture& target, std::string& error)
{
    const auto orient = def.options.find("orient");
    const bool side = orient != def.options.end() && orient->second == "side";
    const int64_t totalW = int64_t(def.width) * (side ? def.frames : 1);
    const int64_t totalH = int64_t(def.height) * (side ? 1 : def.frames);
    if (totalW > 0xFFFF || totalH > 0xFFFF || !target.setSize(int32_t(totalW), int32_t(totalH), true)) {
        error = "picture too large";
        return false;
    }
    target.clear(0);
    SkinPalette palette(def, error);
    for (uint32_t k = 0; k < def.frames; ++k) {
        SkinFrame f{target, side ? int32_t(k) * def.width : 0, side ? 0 : int32_t(k) * def.height, def.width, def.height,
                    k, def.frames};
        const auto painter = kSkinPainters.find(def.kind);
        (painter == kSkinPainters.end() ? paintPlain : painter->second)(f, palette);
    }
    return error.empty();
}

bool paintPictureFont(const FontDef& def, const std::vector<uint8_t>& trueType, Picture& target, std::string& error)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    if (FT_New_Memory_Face(library, trueType.data(), FT_Long(trueType.size()), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(def.pixelSize)) != 0) {
        FT_Done_FreeType(library);
        error = "FreeType cannot open the font data";
        return false;
    }
    const int32_t ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    const int32_t descent = int32_t((-face->size->metrics.descender + 63) >> 6);
    const int32_t cellHeight = ascent + descent;
    // The text bytes' characters, as the toolkit's glyph sources decode them.
    QZ::XGL::DETAIL::PictureFont decoder;
    std::vector<int32_t> starts(257, 0);
    std::vector<uint32_t> codes(256);
    for (int k = 0; k < 256; ++k) {
        codes[k] = k < 0x20 ? 0 : decoder.toUnicode(uint8_t(k));
        int32_t advance = 1; // control bytes keep one blank column
        if (codes[k] && FT_Load_Char(face, codes[k], FT_LOAD_DEFAULT) == 0)
            advance = std::max<int32_t>(1, int32_t((face->glyph->advance.x + 32) >> 6));
        starts[k + 1] = starts[k] + advance;
    }
    target.setSize(starts[256], cellHeight + 1, true);
    target.clear(0);
    target.fillArea(0, 1, starts[256], cellHeight, def.backColour);
    for (int k = 0; k < 256; ++k) {
        target.setPixelUC(starts[k], 0, 0xFFFF00FF); // marker
        if (!codes[k] || FT_Load_Char(face, codes[k], FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int32_t left = starts[k] + face->glyph->bitmap_left;
        const int32_t top = 1 + ascent - face->glyph->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                const int32_t x = left + int32_t(col), y = top + int32_t(row);
                // Ink stays inside its own glyph cell and below the marker row.
                if (x >= starts[k] && x < starts[k + 1] && y >= 1 && y <= cellHeight)
                    blendSkinPixel(target, x, y, def.textColour, bitmap.buffer[row * bitmap.pitch + col] / 255.0);
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

} // namespace korvane_skin
