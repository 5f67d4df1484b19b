/*
 * Breaks a text into lines by repeated calls of getNextLine, each starting at the index the
 * previous one returned. The other queries walk the text from the beginning with it, so their cost
 * grows with the text and nothing is cached. The text is held by reference and must outlive the
 * object.
 */
#include "xgl/src/Detail/TextLines_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

int32_t TextLines::charsThatFit(int32_t start, int32_t width) const
{
    const int32_t left = int32_t(m_text.size()) - start;
    if (m_pMeasure)
        return m_pMeasure->getCharPos(m_text.data() + start, left, width);
    // Fixed-width characters; a line feed ends the run as it does with a font.
    const int32_t fit = std::min(std::max(width, 0) / kNoFontCharSize, left);
    const size_t feed = m_text.find('\n', size_t(start));
    return feed == std::string::npos ? fit : std::min(fit, int32_t(feed) - start);
}

int32_t TextLines::widthOf(int32_t start, int32_t count) const
{
    return m_pMeasure ? m_pMeasure->getTextWidth(m_text.data() + start, count) : count * kNoFontCharSize;
}

TextLines::Line TextLines::getNextLine(int32_t start, int32_t width) const
{
    Line line;
    const int32_t size = int32_t(m_text.size());
    if (start >= size)
        return line;
    const int32_t n = charsThatFit(start, width);
    auto isBreak = [this](int32_t i) { return m_text[size_t(i)] == ' ' || m_text[size_t(i)] == '\n'; };
    int32_t next = 0;
    // Takes one character even when none fits, so that the walk moves on and the loops over lines
    // come to an end.
    if (n < 1) {
        line.length = 1;
        next = start + 1;
    } else if (start + n >= size || isBreak(start + n)) {
        line.length = n;
        next = start + n + (start + n < size ? 1 : 0);
    } else {
        // Goes back to the last break inside the run. With "ab cdef" and n = 5 it stops at k = 2,
        // draws "ab" and continues at "cdef"; a word without a break is split at n.
        int32_t k = n - 1;
        while (k >= 1 && !isBreak(start + k))
            --k;
        line.length = k >= 1 ? k : n;
        next = start + (k >= 1 ? k + 1 : n);
    }
    line.width = n < 1 ? width : widthOf(start, line.length);
    line.consumed = next - start;
    if (m_bSuppressLeadingSpaces)
        while (next < size && m_text[size_t(next)] == ' ')
            ++next;
    // A line feed that ends the text opens no further line.
    line.next = next < size ? next : -1;
    return line;
}

int32_t TextLines::getNumLines(int32_t width) const
{
    int32_t count = 1;
    for (Line line = getNextLine(0, width); line.next >= 0; line = getNextLine(line.next, width))
        ++count;
    return count;
}

int32_t TextLines::getNthLine(int32_t n, int32_t width) const
{
    int32_t start = 0;
    for (int32_t i = 0; i < n && start >= 0; ++i)
        start = getNextLine(start, width).next;
    return n < 0 ? -1 : start;
}

int32_t TextLines::getLineHeight() const
{
    if (!m_pMeasure)
        return kNoFontCharSize;
    const int32_t h = m_pMeasure->getCharHeight();
    // Height 8 gives max(9, 10) = 10, height 20 gives max(24, 22) = 24.
    return std::max(h * 12 / 10, h + 2);
}

int32_t TextLines::getTextHeight(int32_t width) const
{
    const int32_t lines = getNumLines(width);
    return lines == 1 ? getCharHeight() : lines * getLineHeight();
}

} // namespace QZ::XGL::DETAIL
