// A bitmap font of 256 glyphs cut from a skin picture. A picture whose top
// row holds exactly 256 non-zero marker pixels is proportional: each glyph
// runs from its marker to the next, below the marker row. Any other picture
// is 256 cells of equal width side by side. Glyphs are copied as they are:
// colours and background come from the picture.
#pragma once

#include "xgl/src/Fonts/BasicFont_XGL.h"

namespace QZ::XGL::DETAIL {

class PictureFont : public BasicFont {
public:
    static constexpr int kGlyphCount = 256;

    // Analyses the picture and keeps it (it must outlive the font).
    bool create(UIA::Picture& picture);

    int getCharWidthFor(uint16_t code) override;
    void drawChar(uint16_t code, UIA::Picture& picture, int x, int y, uint32_t colour) override;

private:
    static uint16_t glyphIndex(uint16_t code) { return code < kGlyphCount ? code : uint16_t('?'); }

    int32_t m_arrStartX[kGlyphCount] = {};
    int32_t m_arrWidth[kGlyphCount] = {};
    UIA::Picture* m_pPicture = nullptr;
};

} // namespace QZ::XGL::DETAIL
