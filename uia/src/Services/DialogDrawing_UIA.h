// The few drawing pieces of the windows the layer draws itself (the message
// box, the file chooser): text, wrapped text, push buttons, frames and the
// caution sign, in the current dialog look. Without a look installed they
// draw in the platform's monospaced face on a light ground; a program with a
// skin installs a look of its own (the editor installs its skin's fonts,
// colours and buttons), so its dialogs look like the program.
#pragma once

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::UIA::DETAIL {

// How the layer's own windows look. Main thread only; the installer keeps
// the look alive while it is installed.
class DialogLook {
public:
    struct tColours {
        uint32_t background;   // the window's ground
        uint32_t text;         // text drawn on the ground or a field
        uint32_t frame;        // outlines
        uint32_t selection;    // the selected row's ground
        uint32_t selectedText; // text on the selection
        uint32_t field;        // lists and text fields
    };

    virtual ~DialogLook() = default;
    virtual const tColours& getColours() const = 0;
    // The height of one line of text and the width of a text (Mac Roman).
    virtual int32_t getLineHeight() const = 0;
    virtual int32_t getTextWidth(const std::string& text) const = 0;
    // A line of text with its top at y, cut to the clip rectangle; a look
    // whose text has a colour of its own may ignore rgb.
    virtual void drawText(Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                          const GP::Rect& clip) const = 0;
    // A push button; the default button stands out.
    virtual void drawButton(Picture& target, const GP::Rect& rect, const char* label, bool isDefault,
                            bool pressed) const = 0;
};

class DialogDrawing {
public:
    // The look that draws from now on; the newest installed wins, and
    // removing it brings back the one before (the standard look at the end).
    static void install(const DialogLook* look);
    static void remove(const DialogLook* look);
    static const DialogLook& getLook();
    // The standard look: DejaVu Sans Mono on light grey.
    static const DialogLook& getStandardLook();

    static const DialogLook::tColours& getColours() { return getLook().getColours(); }
    static int32_t getLineHeight() { return getLook().getLineHeight(); }
    static int32_t getTextWidth(const std::string& text) { return getLook().getTextWidth(text); }
    // The lines of a (Mac Roman) text wrapped at spaces to the width; a line
    // break in the text starts a new line, a word wider than the width is
    // cut.
    static std::vector<std::string> wrapText(const std::string& text, int32_t width);

    static void drawText(Picture& target, int32_t x, int32_t y, const std::string& text, uint32_t rgb,
                         const GP::Rect& clip)
    {
        getLook().drawText(target, x, y, text, rgb, clip);
    }
    static void drawButton(Picture& target, const GP::Rect& rect, const char* label, bool isDefault, bool pressed)
    {
        getLook().drawButton(target, rect, label, isDefault, pressed);
    }
    // The one-pixel outline of the rectangle.
    static void drawFrame(Picture& target, const GP::Rect& rect, uint32_t colour);
    // A yellow triangle with an exclamation mark, filling the rectangle.
    static void drawCautionSign(Picture& target, const GP::Rect& rect);
};

} // namespace QZ::UIA::DETAIL
