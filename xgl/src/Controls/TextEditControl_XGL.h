// The skinned text field: a text on a panel, on one line or wrapped over
// several lines with scroll bars, edited with mouse and keyboard (caret,
// selection, clipboard). Escape restores the text shown when editing began;
// Return (single line), Tab, keypad Enter and losing the key focus commit
// it, reported as control event 100001 with the text, inside the edit
// gesture 100004 .. 100005. Read-only fields only display (and wrap) text.
#pragma once

#include "xgl/src/Controls/ControlEventData_XGL.h"
#include "xgl/src/Controls/ScrollablePaneControl_XGL.h"
#include "xgl/src/Detail/EditCaret_XGL.h"
#include "xgl/src/Detail/EditFont_XGL.h"
#include "xgl/src/Detail/TextEditBuffer_XGL.h"
#include "xgl/src/Detail/TextPanelItem_XGL.h"

#include <string>

namespace QZ::UIA {
struct KeyDownEventData;
} // namespace QZ::UIA

namespace QZ::XGL {

class TextEditControl : public ScrollablePaneControl {
public:
    // 1-3 font, text and alignments; 4 the text panel item; 5 the four mode
    // flags; 6 the disabled look.
    static constexpr uint32_t kRecordVersion = 6;
    static constexpr int32_t kPaneBorder = 3;     // the scroll pane's inset of its draw area

    enum eEditState : int32_t { eIdle = 0, eEditing = 1, eSelecting = 2 };

    // Sent with 100001: the text, valid during the notification only.
    struct TextEditEventData : ControlEventData {
        const char* text = nullptr;
    };

    // Commit order: release the focus before 100001 (off).
    static bool s_bReleaseFocusBeforeDataEvent;

    TextEditControl();
    ~TextEditControl() override;

    static const char* getClassID() { return "TextEdit"; }
    static void doRegister();
    static Control* createControl();

    // --- Text -------------------------------------------------------------
    const std::string& getText() const { return m_item.getText(); }
    void setText(const char* text);
    void setText(const std::string& text);
    // A value from the program: replaces the text unless it equals the text
    // saved when editing began (so an edit under way stays).
    void setValue(const char* text);
    void setValue(const std::string& text);
    // A text drawn dimmed in place of an empty field while nobody edits it
    // (what the field stands for, "<no preset>"); never part of the text.
    const std::string& getHintText() const { return m_strHintText; }
    void setHintText(const std::string& text);

    // --- Modes ------------------------------------------------------------
    bool isMultiLine() const { return m_bMultiLine; }
    void setMultiLine(bool on);
    bool isReadOnly() const { return m_bReadOnly; }
    // Switching on while editing commits.
    void setReadOnly(bool on);
    bool isPasswordMode() const { return m_bPassword; }
    void setPasswordMode(bool on);
    void setSuppressLeadingSpacesInReadOnlyMode(bool on);
    bool getHasDisabledState() const { return m_bHasDisabledState; }
    void setHasDisabledState(bool on);
    void setEnable(bool enable) override;

    // --- Editing ------------------------------------------------------------
    eEditState getEditState() const { return m_eState; }
    int32_t getCursor() const { return m_buffer.getCursor(); }
    int32_t getFirstVisibleChar() const { return m_buffer.getFirstVisible(); }
    bool getCursorAtLineEnd() const { return m_bCursorAtLineEnd; }
    // Inside the rectangle: saves the text, begins the gesture, selects
    // everything and takes the key focus; whether editing runs.
    bool startEditMode(const GP::Point& point);
    // Editing state and key focus only.
    void beginEditMode();
    // Commits: 100001 with the text, then the gesture's end.
    void endEditMode(uint32_t eventID, UIA::EventData* data);
    void leaveEditMode() { endEditMode(0, nullptr); }
    // Restores the saved text; sends no value, only the gesture's end.
    void cancelEditMode();
    void selectAll() { m_buffer.selectAll(); }
    void getSelection(int& start, int& end, bool relative) const { m_buffer.getSelection(start, end, relative); }
    void resetSelection() { m_buffer.resetSelection(); }
    void beginSelection(bool extend) { m_buffer.beginSelection(extend); }
    void endSelection(bool extend) { m_buffer.endSelection(extend); }
    void onCopy();
    void onCut();
    void onPaste();

    // --- Lines and geometry -------------------------------------------------
    int getLineHeight() const override;
    // One step of line breaking from `line` (a position in the text); the
    // next line's start or null.
    const char* getNextLine(const char* line, int& consumed, int& width, int* availableWidth) const;
    int getNumLines() const;
    const char* getNthLine(int n) const;
    const char* getLineFromY(int y, int& line) const;
    const char* getCursorLine(int& line, int& lineStart) const;
    void scrollIntoView(int line);
    void scrollCursorIntoView();
    void setCursorPosFromPixel(const GP::Point& point);
    void getTotalSize(int& width, int& height) override;
    int getTextHeight(int width) const;
    GP::Point getOptimalSize(int minWidth, int minHeight, int maxWidth, int maxHeight) const;

    // --- Font -----------------------------------------------------------------
    // The font that measures and draws the text: the one set here, else the
    // item's loaded skin font, else the standard face; null measures 8-pixel
    // characters and draws no text.
    const DETAIL::EditFont* getEditFont() const { return m_font.get(m_item); }
    void setEditFont(const DETAIL::EditFont* font);

    // --- Appearance (refit when the item changed) ----------------------------
    void setDrawMode(eDrawMode mode);
    void setPictureID(uint32_t id);
    void setColor(uint32_t color);
    void setPanelPropertiesFrom(const DETAIL::PanelItem& panel);
    void setFontID(uint32_t id);
    void setHorzAlignment(eAlignment alignment);
    void setVertAlignment(eAlignment alignment);
    void setTextPropertiesFrom(const DETAIL::TextItem& text);
    // Always refit.
    void setExternalPicture(UIA::Picture* picture);
    void setTextBorderTop(int32_t pixels);
    void setTextBorderBottom(int32_t pixels);
    void setTextBorderLeft(int32_t pixels);
    void setTextBorderRight(int32_t pixels);
    void setTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item);
    // Fits the rectangle to the panel and recomputes the draw area.
    void adjustSize();

    const DETAIL::TextPanelItem& getTextPanelItem() const { return m_item; }
    eDrawMode getDrawMode() const { return m_item.getDrawMode(); }
    uint32_t getPictureID() const { return m_item.getPictureID(); }
    UIA::Picture* getPicture() const { return m_item.getPicture(); }
    uint32_t getColor() const { return m_item.getColor(); }
    uint32_t getFontID() const { return m_item.getFontID(); }
    eAlignment getHorzAlignment() const { return m_item.getHorzAlignment(); }
    eAlignment getVertAlignment() const { return m_item.getVertAlignment(); }
    int32_t getTextBorderTop() const { return m_item.getTextBorderTop(); }
    int32_t getTextBorderBottom() const { return m_item.getTextBorderBottom(); }
    int32_t getTextBorderLeft() const { return m_item.getTextBorderLeft(); }
    int32_t getTextBorderRight() const { return m_item.getTextBorderRight(); }

    // --- Control ----------------------------------------------------------------
    bool onEvent(uint32_t event, UIA::EventData* data) override;
    void onInit(Form* form) override;
    void onDestroy() override;
    using Control::onDraw;
    void onDraw(UIA::Picture& picture) override;
    void onReleaseKeyFocus() override;
    bool read(GP::Stream& stream) override;
    // Version 6; 4 for the first toolkit records, 5 for 0x3000004 and 0x3000005.
    bool write(GP::Stream& stream) override;

private:
    DETAIL::TextLines lines() const;
    int32_t breakWidth(const int* availableWidth) const;
    // After a change of text or appearance: fit, draw area, selection, repaint.
    void refit();
    void applyIfChanged(bool changed);
    void applyBorder(void (DETAIL::TextPanelItem::*set)(int32_t), int32_t pixels);
    // The text item follows the edit buffer.
    void takeBufferText();
    void repaint() { invalidate(0); }
    std::string shownText() const;
    // Index of the start of the cursor's line and its number.
    int32_t cursorLineStart(int32_t& line) const;
    // The caret's x within its line (multi-line), for Up and Down.
    int32_t caretXInLine(int32_t lineStart) const;
    void moveVertical(bool up, bool shift);
    bool onMouseEvent(uint32_t event, UIA::EventData* data);
    bool onKeyEvent(uint32_t event, UIA::EventData* data);
    bool onKeyDown(const UIA::KeyDownEventData& key);
    bool onCharacter(char c);
    bool onMultiLineKey(uint32_t code, bool shift, bool command);
    // The one-line text box inside the borders: left, top, width, height.
    GP::Rect singleLineBox() const;
    // The top of a one-line text in the box.
    int32_t singleLineTop(const GP::Rect& box, const DETAIL::EditFont& font) const;
    bool showsHintText() const { return m_eState == eIdle && getText().empty() && !m_strHintText.empty(); }
    void drawHintText(UIA::Picture& picture, const DETAIL::EditFont& font);
    void drawSingleLine(UIA::Picture& picture, const DETAIL::EditFont& font);
    void drawMultiLine(UIA::Picture& picture, const DETAIL::EditFont& font);
    void drawCaret(UIA::Picture& picture, const DETAIL::EditFont& font, int32_t x, int32_t y) const;

    DETAIL::TextPanelItem m_item;
    DETAIL::TextEditBuffer m_buffer;
    bool m_bMultiLine = false;
    bool m_bReadOnly = false;
    bool m_bPassword = false;
    bool m_bHasDisabledState = false;
    std::string m_strSavedText;
    std::string m_strHintText;
    eEditState m_eState = eIdle;
    DETAIL::EditCaret m_caret;
    bool m_bCursorAtLineEnd = false;
    bool m_bSuppressLeadingSpaces = false;
    bool m_bReleaseFocusBeforeDataEvent = s_bReleaseFocusBeforeDataEvent;
    // Version 2 records: applied to a skin font once the item has one.
    bool m_bPendingFontSettings = false;
    uint32_t m_uSelectionFontPictureID = 0;
    uint32_t m_uSelectionColor = 0;
    uint32_t m_uCursorPictureID = 0;
    DETAIL::EditFontChoice m_font;
};

} // namespace QZ::XGL
