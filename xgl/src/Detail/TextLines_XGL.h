// Line breaking of an edit field's text: where each line starts and ends
// for an available width, how many lines a text has and how high they are.
// Characters are measured through a TextMeasure; without one (no font
// loaded) every character is 8 pixels wide and 8 high.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::XGL::DETAIL {

// What line breaking needs of a font.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Whole characters of text[0, count) that fit into `width`, stopping at a line feed.
    virtual int32_t getCharPos(const char* text, int32_t count, int32_t width) const = 0;
    virtual int32_t getTextWidth(const char* text, int32_t count) const = 0;
    virtual int32_t getCharHeight() const = 0;
};

class TextLines {
public:
    static constexpr int32_t kNoFontCharSize = 8; // width and height of a character without a font

    struct Line {
        int32_t length = 0;   // characters drawn
        int32_t width = 0;    // their width in pixels
        int32_t consumed = 0; // from this line's start to the next line's
        int32_t next = -1;    // index of the next line's start, -1 for none
    };

    TextLines(const std::string& text, const TextMeasure* measure) : m_text(text), m_pMeasure(measure) {}

    // Read-only multi-line fields may skip the spaces that start a wrapped line.
    void setSuppressLeadingSpaces(bool suppress) { m_bSuppressLeadingSpaces = suppress; }

    // One step of line breaking from index `start` within `width` pixels.
    Line getNextLine(int32_t start, int32_t width) const;
    // The number of lines; an empty text is one line.
    int32_t getNumLines(int32_t width) const;
    // The start index of line n (from 0), -1 when there are fewer lines.
    int32_t getNthLine(int32_t n, int32_t width) const;
    int32_t getCharHeight() const { return m_pMeasure ? m_pMeasure->getCharHeight() : kNoFontCharSize; }
    // kNoFontCharSize without a font, else the larger of 1.2 and h + 2 for a
    // character height h.
    int32_t getLineHeight() const;
    // The height of the text broken at `width`: one line is one character
    // high, more lines are lines × line height.
    int32_t getTextHeight(int32_t width) const;

private:
    int32_t charsThatFit(int32_t start, int32_t width) const;
    int32_t widthOf(int32_t start, int32_t count) const;

    const std::string& m_text;
    const TextMeasure* m_pMeasure;
    bool m_bSuppressLeadingSpaces = false;
};

} // namespace QZ::XGL::DETAIL
