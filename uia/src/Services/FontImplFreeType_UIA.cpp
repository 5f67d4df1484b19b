/*
 * Renders the glyphs of a FreeType face once into one packed coverage buffer, and afterwards draws
 * text from that buffer alone. Loading fills the glyph table and the metrics; drawing looks each
 * byte of the text up in the table and hands the glyph's coverage to the surface. One shared
 * instance sits behind the static functions: it stays as it is, loaded or failed, until it is
 * released, which a change of its path does too.
 */
#include "uia/src/Services/FontImplFreeType_UIA.h"

#include "gp/src/Common/StringHelpers_GP.h"
#include "uia/src/Services/Picture_UIA.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace QZ::UIA::DETAIL {

namespace {

struct StandardFaceState {
    FontImplFreeType face;
    std::string path = FontImplFreeType::kStandardPath;
    bool tried = false;
};

StandardFaceState& standardFaceState()
{
    static StandardFaceState state;
    return state;
}

// FreeType's 26.6 fixed point to whole pixels, rounded up.
int32_t pixelsFrom26Dot6(FT_Pos value)
{
    // For example 576 (9.0 pixels) gives 639 >> 6 = 9, while 577 gives 640 >> 6 = 10.
    return int32_t((value + 63) >> 6);
}

} // namespace

FontImplFreeType& FontImplFreeType::getStandard()
{
    StandardFaceState& state = standardFaceState();
    if (!state.tried) {
        // Set before loading, so a face that fails to load is not tried again on each call.
        state.tried = true;
        state.face.load(state.path.c_str(), kStandardPixelSize);
    }
    return state.face;
}

void FontImplFreeType::releaseStandard()
{
    StandardFaceState& state = standardFaceState();
    state.face.unload();
    state.tried = false;
}

void FontImplFreeType::setStandardPath(const std::string& path)
{
    releaseStandard();
    standardFaceState().path = path;
}

void FontImplFreeType::unload()
{
    m_bLoaded = false;
    m_metrics = tMetrics();
    for (tGlyph& glyph : m_glyphs)
        glyph = tGlyph();
    m_coverage.clear();
    m_coverage.shrink_to_fit();
}

bool FontImplFreeType::load(const char* path, int32_t pixelSize)
{
    unload();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    const bool opened = FT_New_Face(library, path, 0, &face) == 0;
    if (opened && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) == 0) {
        m_metrics.ascent = pixelsFrom26Dot6(face->size->metrics.ascender);
        // FreeType's descender is negative below the baseline; it is negated first so that
        // rounding up enlarges the descent.
        m_metrics.descent = pixelsFrom26Dot6(-face->size->metrics.descender);
        for (int c = 0; c < 256; ++c) {
            const FT_UInt index = FT_Get_Char_Index(face, GP::macRomanToUnicode(uint8_t(c)));
            // Glyph index 0 means the face lacks the character. A skipped entry keeps the zeros
            // from unload: no pixels, though draw still moves the pen for it.
            if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            tGlyph& glyph = m_glyphs[c];
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.advance = int32_t(slot->advance.x >> 6);
            glyph.offset = m_coverage.size();
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                glyph.width = int32_t(bitmap.width);
                glyph.height = int32_t(bitmap.rows);
                for (int32_t row = 0; row < glyph.height; ++row) {
                    // Rows lie pitch bytes apart in FreeType's bitmap; copying only width bytes of
                    // each leaves out the padding.
                    const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
                    m_coverage.insert(m_coverage.end(), line, line + glyph.width);
                }
            }
        }
        m_metrics.advance = m_glyphs['M'].advance;
        m_bLoaded = true;
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return m_bLoaded;
}

void FontImplFreeType::draw(Picture& surface, int32_t x, int32_t y, const char* text, uint32_t rgb) const
{
    if (!m_bLoaded || !text)
        return;
    int32_t penX = x;
    for (const char* p = text; *p; ++p) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        const tGlyph& glyph = m_glyphs[uint8_t(*p)];
        surface.drawCoverage(m_coverage.data() + glyph.offset, glyph.width, glyph.width, glyph.height,
                             penX + glyph.left, y - glyph.top, rgb);
        penX += m_metrics.advance;
    }
}

} // namespace QZ::UIA::DETAIL
