// What an edit field needs of its font beyond line breaking: drawing a run
// of characters plain or selected, drawing the caret, and the character
// boundary nearest to a pixel. SkinEditFont is a skin font loaded by the
// field's text item, StandardEditFont the window layer's face used when the
// item has none. Without a font (null) characters measure 8 pixels and
// nothing is drawn.
#pragma once

#include "xgl/src/Detail/TextLines_XGL.h"

#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>

namespace QZ::UIA {
class Picture;
} // namespace QZ::UIA

namespace QZ::XGL {
class Control;
class Font;
} // namespace QZ::XGL

namespace QZ::XGL::DETAIL {

class TextEditBuffer;
class TextItem;

class EditFont : public TextMeasure {
public:
    // text[0, count) with its top-left at (x, y), cut to the box (x, y, w, h).
    virtual void draw(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                      int32_t count) const = 0;
    // The same on the selection background.
    virtual void drawSelected(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                              int32_t count) const = 0;
    // The caret with its top at (x, y).
    virtual void drawCursor(UIA::Picture& picture, int32_t x, int32_t y) const = 0;
};

// The window layer's standard face (fixed advance) as an edit font.
class StandardEditFont : public EditFont {
public:
    static constexpr uint32_t kSelectionBackColor = 0xFF3A6EA5;
    static constexpr uint32_t kSelectionTextColor = 0xFFFFFF;
    static constexpr uint32_t kCursorColor = 0xFF000000;

    // The shared instance, null when the face cannot be loaded.
    static const StandardEditFont* get();

    int32_t getCharPos(const char* text, int32_t count, int32_t width) const override;
    int32_t getTextWidth(const char* text, int32_t count) const override;
    int32_t getCharHeight() const override;
    void draw(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
              int32_t count) const override;
    void drawSelected(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                      int32_t count) const override;
    void drawCursor(UIA::Picture& picture, int32_t x, int32_t y) const override;

private:
    void drawInk(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text, int32_t count,
                 uint32_t rgb) const;
};

// A skin font as an edit font: its standard glyphs measure and draw, its
// selection look and cursor draw the selection and the caret.
class SkinEditFont : public EditFont {
public:
    explicit SkinEditFont(const Font* font = nullptr) : m_pFont(font) {}
    void setFont(const Font* font) { m_pFont = font; }
    const Font* getFont() const { return m_pFont; }

    int32_t getCharPos(const char* text, int32_t count, int32_t width) const override;
    int32_t getTextWidth(const char* text, int32_t count) const override;
    int32_t getCharHeight() const override;
    void draw(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
              int32_t count) const override;
    void drawSelected(UIA::Picture& picture, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                      int32_t count) const override;
    void drawCursor(UIA::Picture& picture, int32_t x, int32_t y) const override;

private:
    const Font* m_pFont;
};

// Which font a field measures and draws with: the one handed to set (null
// included), else the skin font its text item has loaded, else the
// standard face.
class EditFontChoice {
public:
    void set(const EditFont* font)
    {
        m_pSet = font;
        m_bSet = true;
    }
    const EditFont* get(const TextItem& item) const;

private:
    mutable SkinEditFont m_skin;
    const EditFont* m_pSet = nullptr;
    bool m_bSet = false;
};

// The width of text[0, count), 8 pixels a character without a font.
int32_t editTextWidth(const TextMeasure* font, const char* text, int32_t count);
// The character boundary of text[0, count) nearest to x (0 for x <= 0),
// never past a line feed.
int32_t editNearestBoundary(const TextMeasure* font, const char* text, int32_t count, int32_t x);
// Moves the first visible character of a one-line field so that the caret
// lies inside `width` pixels.
void editKeepCursorVisible(const TextMeasure* font, TextEditBuffer& buffer, const std::string& shown, int32_t width);
// Draws shown[start, start + count) from (x, y) in a box h high, the part
// inside the buffer's selection with the selected look (its box cut at
// rightEdge), the rest plain.
void editDrawSpan(UIA::Picture& picture, const EditFont& font, const TextEditBuffer& buffer, const std::string& shown,
                  int32_t start, int32_t count, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rightEdge);

// Draws text[0, count) as font.draw does at half its strength: each pixel the
// ink changed ends half way between what lay there before and the ink.
void editDrawDimmed(UIA::Picture& picture, const EditFont& font, int32_t x, int32_t y, int32_t w, int32_t h,
                    const char* text, int32_t count);

// The disabled look of a field: setting whether it has one repaints on a
// change; enabling or disabling it (the control's own step) repaints when it
// has one.
void editSetHasDisabledState(Control& field, bool& hasDisabledState, bool on);
void editSetEnable(Control& field, bool hasDisabledState, bool enable);

// The clipboard of a field: the selection as text, the selection cut (true
// when the text changed), the clipboard's text pasted over the selection or
// at the caret (true when the text changed).
void editCopy(const TextEditBuffer& buffer);
bool editCut(TextEditBuffer& buffer);
bool editPaste(TextEditBuffer& buffer);

} // namespace QZ::XGL::DETAIL
