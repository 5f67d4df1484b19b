// The few drawing pieces of the windows the layer draws itself without a
// skin (the message box, the file chooser): text in the platform's
// monospaced face, wrapped text, push buttons, frames and the caution sign.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::UIA::DETAIL {

class DialogDrawing {
public:
    static constexpr uint32_t kBackground = 0xFFECECEC;
    static constexpr uint32_t kText = 0x00000000;
    static constexpr uint32_t kFrame = 0xFF808080;
    static constexpr uint32_t kSelection = 0xFF3875D7;
    static constexpr uint32_t kSelectedText = 0x00FFFFFF;
    static constexpr uint32_t kField = 0xFFFFFFFF;

    // The height of one line of text and the width of a text.
    static int32_t getLineHeight();
    static int32_t getTextWidth(const std::string& text);
    // The lines of a (Mac Roman) text wrapped at spaces to the width; a line
    // break in the text starts a new line, a word wider than the width is
    // cut.
    static std::vector<std::string> wrapText(const std::string& text, int32_t width);

    // A line of text with its top at y, cut to the clip rectangle.
    static void drawText(Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                         const GP::Rect& clip);
    // The one-pixel outline of the rectangle.
    static void drawFrame(Picture& target, const GP::Rect& rect, uint32_t colour);
    // A push button; the default button has a second, darker outline.
    static void drawButton(Picture& target, const GP::Rect& rect, const char* label, bool isDefault, bool pressed);
    // A yellow triangle with an exclamation mark, filling the rectangle.
    static void drawCautionSign(Picture& target, const GP::Rect& rect);
};

} // namespace QZ::UIA::DETAIL
