/*
 * Measures, hit-tests and draws a line of text with one FreeType face. The public text methods
 * turn the string into codes, and penPositions then gives a whole-pixel pen for each code.
 * Drawing, widths and character positions share those pens, so they agree to the pixel. Without a
 * face from create, these methods return early.
 */
#include "xgl/src/Fonts/TrueTypeFont_XGL.h"

#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Fonts/SizedFontData_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

namespace {
constexpr uint16_t kSpaceCode = 0x20;
constexpr uint16_t kLetterACode = 0x41;
constexpr uint32_t kOpaque = 0xFF000000u;

// 26.6 fixed point to the nearest whole pixel.
int32_t roundFixed(int64_t value) { return int32_t((value + 32) >> 6); }

// Lays a glyph's coverage over the picture's clip area, pen at (penX, baseline).
void blendGlyph(UIA::Picture& picture, const CharBitmap& glyph, int32_t penX, int32_t baseline, uint32_t rgb)
{
    if (glyph.m_pBits)
        picture.drawCoverage(glyph.m_pBits.get(), glyph.m_iPitch, glyph.m_iWidth, glyph.m_iRows, penX + glyph.m_iLeft,
                             baseline - glyph.m_iTop, rgb);
}
} // namespace

// Defined here because the header only forward-declares SizedFontData, and unique_ptr needs the
// complete type to delete it.
TrueTypeFont::TrueTypeFont() = default;
TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::create(FontData* data, int height)
{
    if (height <= 0)
        return false;
    m_pFontData = data;
    m_bFixedWidth = false;
    m_iCharHeight = m_iPixelHeight = height;
    m_pFace = data ? SizedFontData::open(*data, height) : nullptr;
    return true;
}

// Sums the advances in 26.6 and rounds only the stored pens, so rounding errors do not add up:
// three advances of 544 (8.5 pixels) give pens 0, 9, 17 and 26, not 0, 9, 18 and 27. Callers must
// have checked m_pFace.
std::vector<int32_t> TrueTypeFont::penPositions(const std::vector<uint16_t>& codes, int count)
{
    std::vector<int32_t> pens(size_t(count) + 1, 0);
    int64_t pen = 0;
    for (int i = 0; i < count; ++i) {
        pens[size_t(i)] = roundFixed(pen);
        if (const CharBitmap* glyph = m_pFace->getCharBitmap(codes[size_t(i)]))
            pen += glyph->m_iAdvance;
    }
    pens[size_t(count)] = roundFixed(pen);
    return pens;
}

// Takes the maximum over the glyphs, since an earlier one may reach further right than the last.
// Glyphs without width only move the pen.
int TrueTypeFont::inkRight(const std::vector<uint16_t>& codes, int count)
{
    const std::vector<int32_t> pens = penPositions(codes, count);
    int right = 0;
    for (int i = 0; i < count; ++i) {
        const CharBitmap* glyph = m_pFace->getCharBitmap(codes[size_t(i)]);
        if (glyph && glyph->m_iWidth > 0)
            right = std::max(right, pens[size_t(i)] + glyph->m_iLeft + glyph->m_iWidth);
    }
    return right;
}

void TrueTypeFont::draw(UIA::Picture& picture, int x, int y, int w, int h, uint32_t colour, const char* text)
{
    if (!m_pFace || !text || !*text || w == 0 || h == 0)
        return;
    std::vector<uint16_t> codes;
    const int count = getUnicodeGlyphs(text, -1, codes);
    if (count == 0)
        return;
    PictureClipScope clip(picture, x, y, w + 1, h + 1);
    const uint32_t rgb = colour & ~kOpaque;
    // With y 10 and height 16 the baseline is row 25.
    const int32_t baseline = y + m_iPixelHeight - 1;
    const std::vector<int32_t> pens = penPositions(codes, count);
    for (int i = 0; i < count; ++i)
        if (const CharBitmap* glyph = m_pFace->getCharBitmap(codes[size_t(i)]))
            blendGlyph(picture, *glyph, x + pens[size_t(i)], baseline, rgb);
}

int TrueTypeFont::getStringWidth(const char* text, int n)
{
    if (!m_pFace)
        return 0;
    std::vector<uint16_t> codes;
    const int count = getUnicodeGlyphs(text, n, codes);
    if (count == 0)
        return 0;
    if (codes[size_t(count) - 1] != kSpaceCode)
        return inkRight(codes, count);
    // A trailing space has no ink: the width runs to the left ink edge of
    // a letter set after it.
    codes[size_t(count)] = kLetterACode;
    // pens[count] is where the appended letter starts, so it includes the space's full advance: a
    // pen at 20 and a left bearing of 1 give 21.
    const std::vector<int32_t> pens = penPositions(codes, count + 1);
    const CharBitmap* letter = m_pFace->getCharBitmap(kLetterACode);
    return pens[size_t(count)] + (letter ? letter->m_iLeft : 0);
}

int TrueTypeFont::getCharPos(const char* text, int x, bool containing)
{
    if (x < 1 || !m_pFace)
        return 0;
    std::vector<uint16_t> codes;
    const int count = getUnicodeGlyphs(text, -1, codes);
    if (count == 0)
        return 0;
    const std::vector<int32_t> pens = penPositions(codes, count);
    // The primary offset is the nearest character boundary (a tie goes
    // left); left-to-right text has the same secondary offset. The
    // leading-edge flag says that x lies on a character of the text.
    int primary = count;
    bool leading = false;
    for (int i = 0; i < count; ++i) {
        // With pens 0, 10, 20 and 30, an x of 15 is a tie and gives 1, while 16 gives 2. Past the
        // last pen nothing matches and primary stays at count.
        if (pens[size_t(i) + 1] > x) {
            primary = (pens[size_t(i) + 1] - x < x - pens[size_t(i)]) ? i + 1 : i;
            leading = true;
            break;
        }
    }
    if (!containing)
        return primary;
    // Steps one back except at 0 or past the end: with the same pens, 16 gives 1 and 35 stays 3.
    int result = primary;
    if (result > 0 && (result < count || leading))
        --result;
    return result;
}

} // namespace QZ::XGL::DETAIL
