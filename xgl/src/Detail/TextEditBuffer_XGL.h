// The text of a one-line edit field with its caret and selection: the
// editing keys (with shift extending the selection from where the caret
// was), typed characters, paste and cut. The text and value edit controls
// keep one each and add drawing, focus, clipboard and events.
#pragma once

#include <cstdint>
#include <string>

namespace QZ::XGL::DETAIL {

class TextEditBuffer {
public:
    // Window-layer key codes of the editing keys.
    enum eEditKey : uint32_t {
        eKeyBackspace = 5,
        eKeyForwardDelete = 21,
        eKeyHome = 22,
        eKeyEnd = 23,
        eKeyLeft = 131,
        eKeyRight = 132,
    };

    const std::string& getText() const { return m_strText; }
    // Replaces the text; the caret and selection are cut to it.
    void setText(const std::string& text);
    // The caret's character index, -1 for none.
    int32_t getCursor() const { return m_iCursor; }
    void setCursor(int32_t cursor) { m_iCursor = cursor; }
    int32_t getFirstVisible() const { return m_iFirstVisible; }
    void setFirstVisible(int32_t index) { m_iFirstVisible = index; }

    bool hasSelection() const { return m_iSelAnchor >= 0 && m_iSelAnchor != m_iSelEnd; }
    // Anchor 0, end at the text's end, caret 0.
    void selectAll();
    // The selection ordered, start first; -1 each without one; with
    // `relative` both less the first visible character.
    void getSelection(int& start, int& end, bool relative) const;
    std::string getSelectedText() const;
    void resetSelection() { m_iSelAnchor = m_iSelEnd = -1; }
    // With extend the anchor becomes the caret unless one exists; without,
    // the selection is dropped.
    void beginSelection(bool extend);
    // With extend the selection end follows the caret.
    void endSelection(bool extend);

    // Erases the selection, the caret at its start; false without one.
    bool eraseSelection();
    // Replaces the selection with `text`, or inserts it at the caret; the
    // caret moves behind it.
    void insert(const std::string& text);
    // An editing key of a one-line field; false for other keys.
    bool onKey(uint32_t key, bool shift);

private:
    // A caret of -1 (none placed yet) or beyond the text edits at the end.
    void clampCursor();
    // Moves the caret by a key, extending the selection with shift.
    void moveCursor(int32_t to, bool shift);

    std::string m_strText;
    int32_t m_iCursor = -1;
    int32_t m_iFirstVisible = 0;
    int32_t m_iSelAnchor = -1;
    int32_t m_iSelEnd = -1;
};

} // namespace QZ::XGL::DETAIL
