/*
 * Checks the caret, selection and scroll arithmetic of the text edit buffer without a control, a
 * font or a window. The tests put a buffer into a known state, apply editing steps and compare
 * text, caret and selection afterwards. Positions are character offsets from 0 to the text's
 * length, and -1 stands for no selection. Selections are made the way a user makes them: begin at
 * one caret position, move the caret, end at the other.
 */
#include "xgl/src/Detail/TextEditBuffer_XGL.h"

#include <gtest/gtest.h>

namespace TextEditBuffer_test {

namespace {

using QZ::XGL::DETAIL::TextEditBuffer;

struct KeyCase {
    const char* text;
    int cursor;
    // The anchor may lie after the end: 3 and 1 select the same "bc" as 1 and 3, while selStart
    // and selEnd are expected in order.
    int anchor, end; // -1, -1: no selection
    uint32_t key;
    bool shift;
    const char* after;
    int cursorAfter;
    int selStart, selEnd; // ordered, -1 for none
};

TEST(TextEditBuffer, KeyTable)
{
    using B = TextEditBuffer;
    const KeyCase cases[] = {
        {"abcd", 2, -1, -1, B::eKeyLeft, false, "abcd", 1, -1, -1},
        {"abcd", 2, -1, -1, B::eKeyLeft, true, "abcd", 1, 1, 2},
        {"abcd", 2, 2, 3, B::eKeyLeft, true, "abcd", 1, 1, 2},   // extends from the existing anchor
        {"abcd", 2, 1, 3, B::eKeyRight, false, "abcd", 3, -1, -1}, // moving without shift drops it
        {"abcd", 2, -1, -1, B::eKeyRight, true, "abcd", 3, 2, 3},
        {"abcd", 2, -1, -1, B::eKeyHome, true, "abcd", 0, 0, 2},
        {"abcd", 2, -1, -1, B::eKeyEnd, true, "abcd", 4, 2, 4},
        {"abcd", 0, 0, 2, B::eKeyHome, false, "abcd", 0, -1, -1},  // at the start: no move, selection dropped
        {"abcd", 0, 0, 2, B::eKeyLeft, true, "abcd", 0, 0, 2},     // with shift it stays
        {"abcd", 4, 2, 4, B::eKeyRight, false, "abcd", 4, -1, -1},
        {"abcd", 2, -1, -1, B::eKeyBackspace, false, "acd", 1, -1, -1},
        {"abcd", 0, -1, -1, B::eKeyBackspace, false, "abcd", 0, -1, -1},
        {"abcd", 3, 1, 3, B::eKeyBackspace, false, "ad", 1, -1, -1},
        {"abcd", 2, -1, -1, B::eKeyForwardDelete, false, "abd", 2, -1, -1},
        {"abcd", 4, -1, -1, B::eKeyForwardDelete, false, "abcd", 4, -1, -1},
        {"abcd", 0, 3, 1, B::eKeyForwardDelete, false, "ad", 1, -1, -1},
        {"abcd", 9, -1, -1, B::eKeyLeft, false, "abcd", 3, -1, -1},  // a caret past the end is cut first
        {"abcd", -1, -1, -1, B::eKeyBackspace, false, "abc", 3, -1, -1}, // no caret yet: edits at the end
    };
    for (const KeyCase& c : cases) {
        TextEditBuffer buffer;
        buffer.setText(c.text);
        buffer.setCursor(c.cursor);
        if (c.anchor >= 0) {
            // Both ends are taken from the caret, so it is moved to each in turn. The last
            // setCursor puts it where the row wants it and has to follow endSelection, or it would
            // set the selection's end instead.
            buffer.setCursor(c.anchor);
            buffer.beginSelection(true);
            buffer.setCursor(c.end);
            buffer.endSelection(true);
            buffer.setCursor(c.cursor);
        }
        // A key the buffer knows returns true even when it changes nothing, as Backspace at 0
        // does.
        EXPECT_TRUE(buffer.onKey(c.key, c.shift));
        int start = 0, end = 0;
        buffer.getSelection(start, end, false);
        EXPECT_EQ(buffer.getText(), c.after) << "key " << c.key << " at " << c.cursor;
        EXPECT_EQ(buffer.getCursor(), c.cursorAfter) << "key " << c.key << " at " << c.cursor;
        EXPECT_EQ(start, c.selStart) << "key " << c.key << " at " << c.cursor;
        EXPECT_EQ(end, c.selEnd) << "key " << c.key << " at " << c.cursor;
    }
    TextEditBuffer buffer;
    EXPECT_FALSE(buffer.onKey(65, false));
}

TEST(TextEditBuffer, InsertReplacesTheSelection)
{
    TextEditBuffer buffer;
    buffer.setText("gain 10");
    buffer.selectAll();
    EXPECT_EQ(buffer.getCursor(), 0);
    EXPECT_EQ(buffer.getSelectedText(), "gain 10");
    buffer.insert("7");
    EXPECT_EQ(buffer.getText(), "7");
    EXPECT_EQ(buffer.getCursor(), 1);
    EXPECT_FALSE(buffer.hasSelection());
    buffer.insert(" dB\nx"); // pasted text goes in unchanged
    EXPECT_EQ(buffer.getText(), "7 dB\nx");
    // One character plus the five inserted leaves the caret at 6.
    EXPECT_EQ(buffer.getCursor(), 6);
}

TEST(TextEditBuffer, ErasingMovesTheFirstVisibleCharacterBack)
{
    TextEditBuffer buffer;
    buffer.setText("a long preset name");
    buffer.setFirstVisible(8);
    buffer.setCursor(2);
    buffer.beginSelection(true);
    buffer.setCursor(14);
    buffer.endSelection(true);
    int start = 0, end = 0;
    buffer.getSelection(start, end, true);
    EXPECT_EQ(start, -6);
    EXPECT_EQ(end, 6);
    // The 12 characters from 2 to 14 go. The first visible one, 8, was among them, so it falls
    // back to 2, where the text was cut.
    ASSERT_TRUE(buffer.eraseSelection());
    EXPECT_EQ(buffer.getText(), "a name");
    EXPECT_EQ(buffer.getFirstVisible(), 2);
    buffer.getSelection(start, end, true);
    EXPECT_EQ(start, -3) << "no selection: -1 less the first visible character";
}

} // namespace

}  // namespace TextEditBuffer_test
