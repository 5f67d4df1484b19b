// Pieces shared by the tests of the text and value edit fields: a font of
// fixed-size characters that draws runs as solid boxes (so one pixel tells
// plain text, selection and caret apart), and key and character records to
// inject.
#pragma once

#include "ControlTestKit.h"

#include "xgl/src/Detail/EditFont_XGL.h"

namespace xgl_test {

// Three distinct opaque colours, so that reading a single pixel tells plain text, selection and
// caret apart.
constexpr uint32_t kInkColor = 0xFF101080;
constexpr uint32_t kSelectionColor = 0xFF80F080;
constexpr uint32_t kCaretColor = 0xFFF01010;

struct BoxFont : QZ::XGL::DETAIL::EditFont {
    BoxFont(int32_t w, int32_t h) : w(w), h(h) {}
    // Answers how many whole characters fit into the width, stopping before a line break. With w =
    // 8 and a width of 20, two fit (16) and a third would need 24, so the result is 2. A partly
    // fitting character is not rounded up.
    int32_t getCharPos(const char* text, int32_t count, int32_t width) const override
    {
        int32_t n = 0;
        while (n < count && text[n] != '\n' && (n + 1) * w <= width)
            ++n;
        return n;
    }
    // Depends on the count alone, so a line break inside the run would add a full character width.
    int32_t getTextWidth(const char*, int32_t count) const override { return count * w; }
    int32_t getCharHeight() const override { return h; }
    void draw(Picture& picture, int32_t x, int32_t y, int32_t bw, int32_t bh, const char*,
              int32_t count) const override
    {
        // The run is cut to the box: three characters of 8 need 24, but a box of 20 gets 20.
        fill(picture, x, y, std::min(bw, count * w), std::min(bh, h), kInkColor);
    }
    void drawSelected(Picture& picture, int32_t x, int32_t y, int32_t bw, int32_t bh, const char*,
                      int32_t count) const override
    {
        fill(picture, x, y, std::min(bw, count * w), std::min(bh, h), kSelectionColor);
    }
    // The caret is one pixel wide and a full character high, and takes no box to be cut to.
    void drawCursor(Picture& picture, int32_t x, int32_t y) const override { fill(picture, x, y, 1, h, kCaretColor); }
    static void fill(Picture& picture, int32_t x, int32_t y, int32_t bw, int32_t bh, uint32_t colour)
    {
        // Empty runs and boxes without room are skipped here, so fillArea never gets a zero or
        // negative size from this font.
        if (bw > 0 && bh > 0)
            picture.fillArea(x, y, bw, bh, colour);
    }
    int32_t w, h;
};

constexpr uint32_t kKeyEscape = 1, kKeyBackspace = 5, kKeyTab = 6, kKeyReturn = 13, kKeyDelete = 21, kKeyHome = 22,
                   kKeyEnd = 23, kKeyPageUp = 24, kKeyPageDown = 25, kKeyUp = 129, kKeyDown = 130, kKeyLeft = 131,
                   kKeyRight = 132, kKeyPad5 = 149, kKeyEnter = 159;
constexpr uint32_t kShift = QZ::UIA::eModShift;
constexpr uint32_t kCommand = QZ::UIA::eModCommand;

inline bool keyDown(QZ::UIA::EventTarget& target, uint32_t code, uint32_t modifiers = 0, bool firstPress = true)
{
    QZ::UIA::KeyDownEventData data;
    // Code and modifiers share one value, so a modifier must not use bits of the key code.
    data.key = code | modifiers;
    data.firstPress = firstPress;
    return target.sendEvent(QZ::UIA::eEvtKeyDown, &data);
}

// Sends only the character event, with no key down before it.
inline bool typeChar(QZ::UIA::EventTarget& target, char c)
{
    QZ::UIA::CharEventData data;
    data.character = c;
    return target.sendEvent(QZ::UIA::eEvtChar, &data);
}

// One event per character, in order. The answers are dropped, so a test that needs to know whether
// a character was accepted calls typeChar itself.
inline void typeText(QZ::UIA::EventTarget& target, const std::string& text)
{
    for (char c : text)
        typeChar(target, c);
}

} // namespace xgl_test
