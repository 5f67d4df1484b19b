// A TrueType glyph source: the in-memory font data opened with FreeType at
// the font's pixel height, each character's coverage rendered once and laid
// over the picture in the text colour (its alpha byte is ignored), with the
// baseline at y + height - 1. Widths are ink bounds; a trailing space counts.
#pragma once

#include "xgl/src/Fonts/BasicFont_XGL.h"

#include <memory>

namespace QZ::XGL::DETAIL {

struct FontData;
class SizedFontData;

class TrueTypeFont : public BasicFont {
public:
    TrueTypeFont();
    ~TrueTypeFont() override;

    // Keeps the data (it must outlive the font); false only for a height of
    // 0 or less. Data FreeType cannot open gives a font that draws nothing.
    bool create(FontData* data, int height);

    void draw(UIA::Picture& picture, int x, int y, int w, int h, uint32_t colour, const char* text) override;
    int getStringWidth(const char* text, int n) override;
    int getCharPos(const char* text, int x, bool containing) override;
    void drawChar(uint16_t, UIA::Picture&, int, int, uint32_t) override {}

private:
    // Pen positions (whole pixels) of each code and one past the last.
    std::vector<int32_t> penPositions(const std::vector<uint16_t>& codes, int count);
    int inkRight(const std::vector<uint16_t>& codes, int count);

    int32_t m_iPixelHeight = 0;
    FontData* m_pFontData = nullptr;
    std::unique_ptr<SizedFontData> m_pFace;
};

} // namespace QZ::XGL::DETAIL
