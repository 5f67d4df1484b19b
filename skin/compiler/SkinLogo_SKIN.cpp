/*
 * Text becomes a coverage mask through FreeType and is then blended into a frame. Both painters
 * open a Typeface, call setText, measure the ink bounds it found and shift the mask so that the
 * ink, not the font's line box, lands where it is wanted. paintLogo repeats setText at falling
 * sizes until the ink fits, then layers shadow, outline, fill and highlight from the same mask. A
 * typeface that can't be opened is reported through the palette and nothing is drawn.
 */
#include "skin/compiler/SkinLogo_SKIN.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace korvane_skin {

namespace {

// Coverage of the text's ink, 0..1, in a box as large as the text needs.
struct InkMask {
    int32_t w = 0, h = 0;
    std::vector<float> cover;
    // right < left means no ink; both painters test for it before measuring.
    int32_t left = 0, top = 0, right = -1, bottom = -1; // ink bounds
    // Reads outside the box give 0, so the shadow, outline and highlight can look at neighbours
    // without checks.
    float at(int32_t x, int32_t y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : cover[size_t(y) * w + x]; }
};

// slant shifts ink right per pixel of height and widen scales the width, while bold and spacing
// are in pixels. The defaults leave the typeface as it is.
struct LogoType {
    double slant = 0, widen = 1, bold = 0, spacing = 0;
};

// Sets the text at a pixel size into a mask; the ink bounds say how large it came out.
InkMask setText(FT_Face face, const std::string& text, int32_t pixels, const LogoType& type)
{
    InkMask mask;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    // FreeType takes 16.16 fixed point here, hence 0x10000 for 1. A slant of 0.2 moves a point 10
    // pixels above the baseline 2 pixels to the right.
    FT_Matrix matrix{FT_Fixed(type.widen * 0x10000), FT_Fixed(type.slant * 0x10000), 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);
    // Metrics are in 64ths of a pixel; adding 63 rounds up, so 12.25 pixels (784) gives 13.
    const int32_t ascent = int32_t((face->size->metrics.ascender + 63) >> 6);
    mask.w = int32_t(text.size()) * pixels * 2 + 8;
    mask.h = pixels * 2 + 8;
    mask.cover.assign(size_t(mask.w) * mask.h, 0.0f);
    double pen = 4;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
            continue;
        FT_GlyphSlot glyph = face->glyph;
        // Must come before rendering, which turns the outline into a bitmap.
        if (type.bold > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&glyph->outline, FT_Pos(type.bold * 64));
        if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // bitmap_top counts upward from the baseline, which lies at row 4 + ascent of the mask.
        const int32_t x0 = int32_t(std::lround(pen)) + glyph->bitmap_left, y0 = 4 + ascent - glyph->bitmap_top;
        for (uint32_t row = 0; row < bitmap.rows; ++row)
            for (uint32_t col = 0; col < bitmap.width; ++col) {
                const int32_t x = x0 + int32_t(col), y = y0 + int32_t(row);
                // Ink beyond the box is dropped, and where letters overlap the sum stops at 1.
                if (x >= 0 && y >= 0 && x < mask.w && y < mask.h)
                    mask.cover[size_t(y) * mask.w + x] =
                        std::min(1.0f, mask.cover[size_t(y) * mask.w + x] + bitmap.buffer[row * bitmap.pitch + col] / 255.0f);
            }
        // The pen keeps its fraction and is rounded only for placing a glyph, so errors don't add
        // up along the text. Emboldening leaves the advance alone, so bold is added here.
        pen += glyph->advance.x / 64.0 + type.spacing + type.bold;
    }
    // Starting at the far ends lets the first inked pixel set the bounds; without ink, right stays
    // -1.
    mask.left = mask.w;
    mask.top = mask.h;
    for (int32_t y = 0; y < mask.h; ++y)
        for (int32_t x = 0; x < mask.w; ++x)
            if (mask.at(x, y) > 0.02f) {
                mask.left = std::min(mask.left, x);
                mask.right = std::max(mask.right, x);
                mask.top = std::min(mask.top, y);
                mask.bottom = std::max(mask.bottom, y);
            }
    return mask;
}

// Opened at the end so that tellg gives the size. A missing file, a failed read and an empty file
// all return no bytes.
std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    return in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())) ? bytes : std::vector<uint8_t>();
}

// A typeface file of the palette's font folder opened with FreeType, or a
// failure reported through the palette.
class Typeface {
public:
    Typeface(SkinPalette& p, const std::string& file, const char* what)
        : m_bytes(readFile(std::filesystem::path(p.fontFolder()) / file))
    {
        if (m_bytes.empty() || FT_Init_FreeType(&m_library) != 0) {
            p.fail(std::string(what) + ": cannot read the typeface " + file);
            return;
        }
        if (FT_New_Memory_Face(m_library, m_bytes.data(), FT_Long(m_bytes.size()), 0, &m_face) != 0) {
            m_face = nullptr;
            p.fail(std::string(what) + ": FreeType cannot open " + file);
        }
    }
    ~Typeface()
    {
        // The face goes before the library that owns it, and both before m_bytes, which is
        // destroyed after this body.
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }
    // A copy would release the same FreeType handles twice.
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;
    FT_Face face() const { return m_face; }

private:
    // FreeType reads from this memory as long as the face is open; it makes no copy.
    std::vector<uint8_t> m_bytes;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace

void paintLabel(SkinFrame& f, SkinPalette& p, const std::string& text, int32_t pixels, int32_t x, int32_t y,
                int32_t align, uint32_t colour)
{
    const Typeface typeface(p, "DejaVuSans.ttf", "label");
    if (typeface.face() == nullptr)
        return;
    const InkMask mask = setText(typeface.face(), text, pixels, LogoType{});
    if (mask.right < mask.left)
        return;
    const int32_t inkW = mask.right - mask.left + 1, inkH = mask.bottom - mask.top + 1;
    // Subtracting mask.left puts the ink itself at x. With align 2, x = 50, 20 columns of ink and
    // left = 5, dx is 25 and the ink fills columns 30 to 49.
    const int32_t dx = (align == 0 ? x : align == 2 ? x - inkW : x - inkW / 2) - mask.left;
    const int32_t dy = y - inkH / 2 - mask.top;
    for (int32_t my = mask.top; my <= mask.bottom; ++my)
        for (int32_t mx = mask.left; mx <= mask.right; ++mx)
            f.blend(mx + dx, my + dy, colour, mask.at(mx, my));
}

void paintLogo(SkinFrame& f, SkinPalette& p)
{
    const std::string text = p.text("text", "");
    const Typeface typeface(p, p.text("font", "DejaVuSans-Bold.ttf"), "logo");
    FT_Face face = typeface.face();
    if (face == nullptr)
        return;
    const LogoType type{p.number("slant", 0), p.number("widen", 1), p.number("bold", 0), p.number("spacing", 0)};
    const bool outlined = p.has("edge");
    // Room around the ink for the shadow, which reaches one pixel, and for the outline.
    const int32_t pad = outlined ? 2 : 1;
    // The largest size up to size= whose ink fits the frame, so no name is cut off.
    InkMask mask;
    // If even 6 pixels is too large, that last mask is used and the frame clips it. A size below 6
    // never enters the loop, and the empty mask ends the painting below.
    for (int32_t pixels = int32_t(p.number("size", f.h)); pixels >= 6; --pixels) {
        mask = setText(face, text, pixels, type);
        if (mask.right - mask.left + 1 + 2 * pad <= f.w && mask.bottom - mask.top + 1 + 2 * pad <= f.h)
            break;
    }
    if (mask.right < mask.left)
        return;
    const int32_t inkW = mask.right - mask.left + 1, inkH = mask.bottom - mask.top + 1;
    const int32_t align = int32_t(p.number("align", 0));
    const int32_t dx = (align == 0 ? pad : align == 2 ? f.w - pad - inkW : (f.w - inkW) / 2) - mask.left;
    const int32_t dy = (f.h - inkH) / 2 - mask.top;
    // Without a fill key both ends are the face colour, so the gradient is flat.
    const uint32_t top = p.colour("face", 0xFFF0F0F0), bottom = p.colour("fill", top);
    const uint32_t edge = p.colour("edge", 0), shadow = p.colour("dark", 0x90000000);
    for (int32_t y = 0; y < f.h; ++y)
        for (int32_t x = 0; x < f.w; ++x) {
            const int32_t mx = x - dx, my = y - dy;
            // Looking up and left in the mask throws the shadow one pixel down and right. It goes
            // first so that the later layers cover it.
            f.blend(x, y, shadow, mask.at(mx - 1, my - 1) * (outlined ? 1.0 : 0.9));
            if (outlined) {
                float grown = 0;
                // The strongest neighbour grows the ink by a pixel for the outline; diagonal ones
                // count 0.7, which softens its corners.
                for (int32_t oy = -1; oy <= 1; ++oy)
                    for (int32_t ox = -1; ox <= 1; ++ox)
                        grown = std::max(grown, mask.at(mx + ox, my + oy) * (ox && oy ? 0.7f : 1.0f));
                f.blend(x, y, edge, grown);
            }
            // The gradient runs over the ink's rows, not the frame's; the lower limit of 1 covers
            // ink a single row high.
            const double t = clampUnit(double(my - mask.top) / std::max(1, inkH - 1));
            f.blend(x, y, mixColour(top, bottom, t), mask.at(mx, my));
            // A lit top edge on each stroke.
            f.blend(x, y, withAlpha(kSkinWhite, 0.45), std::max(0.0f, mask.at(mx, my) - mask.at(mx, my - 1)));
        }
}

} // namespace korvane_skin
