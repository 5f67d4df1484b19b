#include "xgl/src/Fonts/PictureFont_XGL.h"

#include "uia/src/Services/Picture_UIA.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

bool PictureFont::create(UIA::Picture& picture)
{
    m_pPicture = &picture;
    const int32_t width = picture.getWidth();
    const int32_t height = picture.getHeight();
    const int32_t row = std::clamp(picture.getOrigin().y, 0, std::max(height - 1, 0));
    std::vector<int32_t> markers;
    for (int32_t x = 0; x < width && height > 0; ++x)
        if (picture.getPixel(x, row) != 0)
            markers.push_back(x);

    if (int(markers.size()) == kGlyphCount) {
        m_bFixedWidth = false;
        m_iCharHeight = height - 1;
        int32_t start = 0;
        m_iFixedCharWidth = 0;
        for (int k = 0; k < kGlyphCount; ++k) {
            // The glyph ends at the next marker after its start, or at the row's end.
            const auto next = std::upper_bound(markers.begin(), markers.end(), start);
            const int32_t end = std::max(next == markers.end() ? width : *next, start + 1);
            m_arrStartX[k] = start;
            m_arrWidth[k] = end - start;
            m_iFixedCharWidth = std::max(m_iFixedCharWidth, end - start);
            start = end;
        }
        return true;
    }
    m_bFixedWidth = true;
    m_iCharHeight = height;
    m_iFixedCharWidth = width / kGlyphCount;
    for (int k = 0; k < kGlyphCount; ++k) {
        m_arrStartX[k] = k * m_iFixedCharWidth;
        m_arrWidth[k] = m_iFixedCharWidth;
    }
    // The picture manager shares the picture with every user of its ID: the
    // cells are addressed by position, the picture's own frames stay as they are.
    return true;
}

int PictureFont::getCharWidthFor(uint16_t code) { return m_arrWidth[glyphIndex(code)]; }

void PictureFont::drawChar(uint16_t code, UIA::Picture& picture, int x, int y, uint32_t)
{
    if (!m_pPicture)
        return;
    const uint16_t k = glyphIndex(code);
    if (m_bFixedWidth)
        picture.copyArea(x, y, m_iFixedCharWidth, m_iCharHeight, *m_pPicture, m_arrStartX[k], 0);
    else
        picture.copyArea(x, y, m_arrWidth[k], m_iCharHeight, *m_pPicture, m_arrStartX[k], 1);
}

} // namespace QZ::XGL::DETAIL
