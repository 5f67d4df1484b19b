// The base of the glyph sources a font draws with: it turns the toolkit's
// 8-bit text (Mac Roman, or Windows-1252 with the no-translation switch)
// into Unicode codes and lays out fixed or proportional characters one by
// one. A text ends at NUL or at a line feed.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL::DETAIL {

// Unicode for the Windows-1252 bytes 0x80..0x9F; unassigned bytes map to
// themselves.
extern const uint16_t WIN_CP1252_TO_UNICODE[32];

class BasicFont {
public:
    BasicFont() = default;
    BasicFont(const BasicFont&) = delete;
    BasicFont& operator=(const BasicFont&) = delete;
    virtual ~BasicFont() = default;

    // Draws the text left-aligned with its top at y, cut to the box.
    virtual void draw(UIA::Picture& picture, int x, int y, int w, int h, uint32_t colour, const char* text);
    // Pixels of the first n characters (n below 0: all).
    virtual int getStringWidth(const char* text, int n);
    // The character index at pixel offset x: the nearest character boundary,
    // or with `containing` the character that holds x.
    virtual int getCharPos(const char* text, int x, bool containing);
    virtual int getCharWidthFor(uint16_t) { return m_iFixedCharWidth; }
    virtual void drawChar(uint16_t code, UIA::Picture& picture, int x, int y, uint32_t colour) = 0;

    // Maps the first n characters (n below 0: all) to codes; out gets n + 2
    // entries (the new ones 0); the answer is the number of codes.
    int getUnicodeGlyphs(const char* text, int n, std::vector<uint16_t>& out) const;
    // The code of one text byte.
    uint16_t toUnicode(uint8_t byte) const;

    int getCharHeight() const { return m_iCharHeight; }
    int getFixedCharWidth() const { return m_iFixedCharWidth; }
    bool isFixedWidth() const { return m_bFixedWidth; }
    void setDontTranslate(bool on) { m_bDontTranslate = on; }

protected:
    int advanceFor(uint16_t code) { return m_bFixedWidth ? m_iFixedCharWidth : getCharWidthFor(code); }

    int32_t m_iCharHeight = 0;
    int32_t m_iFixedCharWidth = 0;
    bool m_bFixedWidth = true;
    bool m_bDontTranslate = false;
};

// Saves a picture's origin and clip, clips it to a box, and restores both.
class PictureClipScope {
public:
    PictureClipScope(UIA::Picture& picture, int x, int y, int w, int h);
    ~PictureClipScope();
    PictureClipScope(const PictureClipScope&) = delete;
    PictureClipScope& operator=(const PictureClipScope&) = delete;

private:
    UIA::Picture& m_picture;
    bool m_bWasClipping;
    GP::Rect m_savedClip;
};

// True at the end of a text: NUL or line feed.
inline bool isTextEnd(char c) { return c == 0 || c == '\n'; }

} // namespace QZ::XGL::DETAIL
