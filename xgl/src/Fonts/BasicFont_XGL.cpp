/*
 * Turns 8-bit text into Unicode codes and walks it one character at a time to draw it, measure it
 * or find a position in it. Drawing, measuring and hit testing share the same three steps: stop at
 * isTextEnd, map the byte with toUnicode, move on by advanceFor. A change to one walk belongs in
 * the others too, or measured positions stop matching the drawn ones. Derived fonts supply
 * drawChar, while PictureClipScope confines the drawing to the box.
 */
#include "xgl/src/Fonts/BasicFont_XGL.h"

#include "uia/src/Services/CharTranslation_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

namespace QZ::XGL::DETAIL {

const uint16_t WIN_CP1252_TO_UNICODE[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

namespace {
constexpr uint8_t kQuestionMarkByte = 0x3F;

// Mac Roman bytes whose character sits at the same byte in Windows-1252
// (cent, pound, copyright, plus-minus, micro): the translation table gives
// them back unchanged, like the bytes that have no equivalent, but they
// keep their character.
bool isSameInBothEncodings(uint8_t byte)
{
    return byte == 0xA2 || byte == 0xA3 || byte == 0xA9 || byte == 0xB1 || byte == 0xB5;
}
} // namespace

uint16_t BasicFont::toUnicode(uint8_t byte) const
{
    // Bytes below 0x80 pass through unchanged in both encodings, so only the upper half needs the
    // table, and none of it does when translation is off.
    if (byte >= 0x80 && !m_bDontTranslate) {
        const uint8_t win = UIA::CharTranslation::s_arrMacToWin[byte - 0x80];
        // A byte above 0x9F that the table leaves unchanged has no equivalent and becomes a
        // question mark, unless it is one of the five shared characters: 0xA9 stays 0xA9.
        byte = (win == byte && byte > 0x9F && !isSameInBothEncodings(byte)) ? kQuestionMarkByte : win;
    }
    // Only 0x80 to 0x9F differ between Windows-1252 and Unicode; from 0xA0 up the byte already
    // equals its code.
    if (byte >= 0x80 && byte <= 0x9F)
        return WIN_CP1252_TO_UNICODE[byte - 0x80];
    return byte;
}

int BasicFont::getUnicodeGlyphs(const char* text, int n, std::vector<uint16_t>& out) const
{
    int count = 0;
    if (text)
        while ((n < 0 || count < n) && !isTextEnd(text[count]))
            ++count;
    // Two entries beyond the codes are reserved but not counted: "AB" sizes the vector to 4 and
    // returns 2.
    out.resize(size_t(count) + 2, 0);
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = toUnicode(uint8_t(text[i]));
    return count;
}

void BasicFont::draw(UIA::Picture& picture, int x, int y, int w, int h, uint32_t colour, const char* text)
{
    if (!text || !*text || w == 0 || h == 0)
        return;
    PictureClipScope clip(picture, x, y, w, h);
    int advance = 0;
    // Stops at the first character starting at or past the right edge. With 8-pixel characters and
    // w 20, they start at 0, 8 and 16, and the clip cuts the third.
    for (const char* p = text; !isTextEnd(*p) && advance < w; ++p) {
        const uint16_t code = toUnicode(uint8_t(*p));
        drawChar(code, picture, x + advance, y, colour);
        advance += advanceFor(code);
    }
}

int BasicFont::getStringWidth(const char* text, int n)
{
    int width = 0;
    if (!text)
        return 0;
    for (int i = 0; (n < 0 || i < n) && !isTextEnd(text[i]); ++i)
        width += advanceFor(toUnicode(uint8_t(text[i])));
    return width;
}

int BasicFont::getCharPos(const char* text, int x, bool containing)
{
    if (x <= 0 || !text || isTextEnd(*text))
        return 0;
    int left = 0;
    int index = 0;
    for (; !isTextEnd(text[index]); ++index) {
        const int right = left + advanceFor(toUnicode(uint8_t(text[index])));
        // The test is strict, so an x exactly on a boundary belongs to the character on its right.
        if (right > x) {
            if (containing)
                return index;
            // A tie goes to the left boundary: in an 8-pixel first character x 4 gives index 0 and
            // x 5 gives 1.
            return (right - x < x - left) ? index + 1 : index;
        }
        left = right;
    }
    // An x at or past the end of the text gives the index just after the last character.
    return index;
}

PictureClipScope::PictureClipScope(UIA::Picture& picture, int x, int y, int w, int h)
    : m_picture(picture)
    , m_bWasClipping(picture.isClipping())
    , m_savedClip(picture.getClipRect())
{
    GP::Rect box(x, y, x + w, y + h);
    // An inner scope can only narrow an existing clip, so nested drawing stays inside the outer
    // box. Without any overlap a default rectangle is set instead of an intersection.
    if (m_bWasClipping)
        box = box.overlaps(m_savedClip) ? box.intersection(m_savedClip) : GP::Rect();
    picture.setClipRect(box);
}

PictureClipScope::~PictureClipScope()
{
    // A picture that had no clip must go back to having none, so the saved rectangle is restored
    // only if clipping was on.
    if (m_bWasClipping)
        m_picture.setClipRect(m_savedClip);
    else
        m_picture.resetClipRect();
}

} // namespace QZ::XGL::DETAIL
