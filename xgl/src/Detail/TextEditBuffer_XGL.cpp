/*
 * Holds a text with its cursor, selection and first visible position, and applies edit keys to
 * them. Positions are byte offsets into the string, and the selection's end may lie before its
 * anchor. Keys move the cursor through moveCursor, which brackets the change with beginSelection
 * and endSelection, while insertions and deletions erase an existing selection first.
 */
#include "xgl/src/Detail/TextEditBuffer_XGL.h"

#include <algorithm>

namespace QZ::XGL::DETAIL {

void TextEditBuffer::setText(const std::string& text)
{
    m_strText = text;
    const int32_t length = int32_t(m_strText.size());
    m_iCursor = std::min(m_iCursor, length);
    m_iSelAnchor = std::min(m_iSelAnchor, length);
    m_iSelEnd = std::min(m_iSelEnd, length);
}

void TextEditBuffer::clampCursor()
{
    const int32_t length = int32_t(m_strText.size());
    // An out-of-range cursor goes to the end of the text, also when it is negative.
    if (m_iCursor < 0 || m_iCursor > length)
        m_iCursor = length;
}

void TextEditBuffer::selectAll()
{
    m_iSelAnchor = 0;
    m_iSelEnd = int32_t(m_strText.size());
    m_iCursor = 0;
}

void TextEditBuffer::getSelection(int& start, int& end, bool relative) const
{
    const int32_t shift = relative ? m_iFirstVisible : 0;
    if (!hasSelection()) {
        // Without a selection both are -1 before the shift, so a relative query with first visible
        // 3 gives -4. An anchor of 8 and an end of 5 would give 2 and 5.
        start = end = -1 - shift;
        return;
    }
    start = std::min(m_iSelAnchor, m_iSelEnd) - shift;
    end = std::max(m_iSelAnchor, m_iSelEnd) - shift;
}

std::string TextEditBuffer::getSelectedText() const
{
    int start = 0, end = 0;
    getSelection(start, end, false);
    return hasSelection() ? m_strText.substr(size_t(start), size_t(end - start)) : std::string();
}

void TextEditBuffer::beginSelection(bool extend)
{
    if (!extend)
        resetSelection();
    else if (m_iSelAnchor < 0)
        m_iSelAnchor = m_iCursor;
}

void TextEditBuffer::endSelection(bool extend)
{
    if (extend)
        m_iSelEnd = m_iCursor;
}

bool TextEditBuffer::eraseSelection()
{
    if (!hasSelection())
        return false;
    int start = 0, end = 0;
    getSelection(start, end, false);
    m_strText.erase(size_t(start), size_t(end - start));
    m_iCursor = start;
    // Scrolls back if needed, so the cursor is not left before the visible part.
    m_iFirstVisible = std::min(m_iFirstVisible, m_iCursor);
    resetSelection();
    return true;
}

void TextEditBuffer::insert(const std::string& text)
{
    clampCursor();
    eraseSelection();
    // Needed as well, because eraseSelection returns without a reset when nothing is selected.
    resetSelection();
    m_strText.insert(size_t(m_iCursor), text);
    m_iCursor += int32_t(text.size());
}

void TextEditBuffer::moveCursor(int32_t to, bool shift)
{
    beginSelection(shift);
    m_iCursor = to;
    endSelection(shift);
}

bool TextEditBuffer::onKey(uint32_t key, bool shift)
{
    clampCursor();
    const int32_t length = int32_t(m_strText.size());
    switch (key) {
    case eKeyBackspace:
        // eraseSelection reports whether it removed anything, so one key press does not also
        // delete a neighbouring character.
        if (!eraseSelection() && m_iCursor > 0) {
            m_strText.erase(size_t(--m_iCursor), 1);
            m_iFirstVisible = std::min(m_iFirstVisible, m_iCursor);
        }
        return true;
    case eKeyForwardDelete:
        if (!eraseSelection() && m_iCursor < length)
            m_strText.erase(size_t(m_iCursor), 1);
        return true;
    case eKeyHome:
    case eKeyLeft:
        // At the start there is nowhere to move: a plain key just drops the selection and a
        // shifted one keeps it.
        if (m_iCursor > 0)
            moveCursor(key == eKeyHome ? 0 : m_iCursor - 1, shift);
        else if (!shift)
            resetSelection();
        return true;
    case eKeyEnd:
    case eKeyRight:
        if (m_iCursor < length)
            moveCursor(key == eKeyEnd ? length : m_iCursor + 1, shift);
        else if (!shift)
            resetSelection();
        return true;
    default:
        return false;
    }
}

} // namespace QZ::XGL::DETAIL
