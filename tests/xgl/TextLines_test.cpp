/*
 * Checks how a text is broken into lines and how high the lines are, apart from any control. The
 * breaking runs once without a font, where a character counts as 8 by 8 pixels, and once with a
 * measure of fixed character size. linesOf walks a text by line number and cuts out each line, so
 * whole breakings can be compared as lists.
 */
#include "xgl/src/Detail/TextLines_XGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace TextLines_test {

namespace {

using QZ::XGL::DETAIL::TextLines;
using QZ::XGL::DETAIL::TextMeasure;

// Characters of a fixed width and height, stopping at a line feed.
struct FixedMeasure : TextMeasure {
    FixedMeasure(int32_t w, int32_t h) : w(w), h(h) {}
    int32_t getCharPos(const char* text, int32_t count, int32_t width) const override
    {
        // Counts the characters that fit completely: a width of 40 takes four of 10 pixels, and 39
        // only three. A line feed ends the count and is not included.
        int32_t n = 0;
        while (n < count && text[n] != '\n' && (n + 1) * w <= width)
            ++n;
        return n;
    }
    int32_t getTextWidth(const char*, int32_t count) const override { return count * w; }
    int32_t getCharHeight() const override { return h; }
    int32_t w, h;
};

// The texts of the lines a text breaks into.
std::vector<std::string> linesOf(const TextLines& lines, const std::string& text, int32_t width)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < lines.getNumLines(width); ++i) {
        // The start comes from the line number and the length from that start, so the two ways of
        // walking the text have to agree.
        const int32_t start = lines.getNthLine(i, width);
        out.push_back(text.substr(size_t(start), size_t(lines.getNextLine(start, width).length)));
    }
    return out;
}

TEST(TextLines, Breaking)
{
    struct Case {
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 80, {""}},
        {"a\nb", 80, {"a", "b"}},
        {"ab\n", 80, {"ab"}},                              // no empty last line
        {"hello world", 48, {"hello", "world"}},           // broken at the space
        {"abcdefghij", 32, {"abcd", "efgh", "ij"}},        // a long word is cut
        {"abc", 4, {"a", "b", "c"}},                       // not even one fits: one each
        {"ab  cd", 16, {"ab", " c", "d"}},                  // position 0 is never a break
    };
    for (const Case& c : cases) {
        const TextLines lines(c.text, nullptr);
        EXPECT_EQ(linesOf(lines, c.text, c.width), c.lines) << "'" << c.text << "' in " << c.width;
    }
    const std::string text = "abc";
    EXPECT_EQ(TextLines(text, nullptr).getNextLine(0, 4).width, 4) << "a forced character reports the available width";
    EXPECT_EQ(TextLines(text, nullptr).getNthLine(3, 4), -1);
}

TEST(TextLines, SuppressedLeadingSpacesAreSkippedButNotCounted)
{
    const std::string text = "ab   cd";
    TextLines lines(text, nullptr);
    lines.setSuppressLeadingSpaces(true);
    // Two characters are shown and one space is consumed by the break, which makes 3. The other
    // two spaces are only skipped, so the next line starts at 5.
    const TextLines::Line first = lines.getNextLine(0, 16);
    EXPECT_EQ(first.length, 2);
    EXPECT_EQ(first.consumed, 3);
    EXPECT_EQ(first.next, 5);
    EXPECT_EQ(lines.getNumLines(16), 2);
}

TEST(TextLines, WithAFont)
{
    const std::string text = "one two\nthree";
    const FixedMeasure measure(10, 10);
    const TextLines lines(text, &measure);
    EXPECT_EQ(linesOf(lines, text, 40), (std::vector<std::string>{"one", "two", "thre", "e"}));
    // Four characters fit, but the break falls on the space, and the width covers only the three
    // letters before it.
    EXPECT_EQ(lines.getNextLine(0, 40).width, 30);
}

TEST(TextLines, Heights)
{
    const std::pair<int32_t, int32_t> lineHeights[] = {{10, 12}, {20, 24}, {5, 7}};
    const std::string text = "x";
    for (auto [charHeight, lineHeight] : lineHeights) {
        const FixedMeasure measure(6, charHeight);
        EXPECT_EQ(TextLines(text, &measure).getLineHeight(), lineHeight) << charHeight;
    }
    EXPECT_EQ(TextLines(text, nullptr).getLineHeight(), 8);
    const std::string one = "one line", three = "a\nb\nc";
    // Without a font both heights are multiples of 8: once for the single line, three times for
    // the text with two line feeds.
    EXPECT_EQ(TextLines(one, nullptr).getTextHeight(200), 8);
    EXPECT_EQ(TextLines(three, nullptr).getTextHeight(200), 24);
}

} // namespace

}  // namespace TextLines_test
