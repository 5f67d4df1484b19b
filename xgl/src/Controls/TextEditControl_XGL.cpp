/*
 * Runs an editable text field that shows its text on one line or broken into lines inside a
 * scrolling pane. The text is held twice: m_buffer takes the edits together with cursor and
 * selection, m_item holds what is drawn, measured and stored, and takeBufferText copies the first
 * into the second after a change. Mouse and key events move the field between idle, selecting and
 * editing; the text saved when an edit starts lets cancelEditMode restore it, while endEditMode
 * reports the value to listeners. Line positions are worked out afresh from text, font and
 * breakWidth, so hit testing, cursor keys and drawing must share that width.
 */
#include "xgl/src/Controls/TextEditControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <algorithm>
#include <climits>

namespace QZ::XGL {

namespace {

// Window-layer key codes the text field handles beyond the edit buffer's.
enum eTextEditKey : uint32_t {
    eTeKeyEscape = 1,
    eTeKeyTab = 6,
    eTeKeyReturn = 13,
    eTeKeyUp = 129,
    eTeKeyDown = 130,
    eTeKeyEnter = 159,
    eTeKeyC = 67,
    eTeKeyV = 86,
    eTeKeyX = 88,
};
// The low 16 bits of a key word are the key code; the modifier bits are tested separately on the
// whole word in onKeyDown.
constexpr uint32_t kTeKeyCodeMask = 0xFFFF;

// How far a line of `width` pixels is shifted right inside `area` pixels.
int32_t textEditLineShift(eAlignment alignment, int32_t area, int32_t width)
{
    switch (alignment) {
    case eAlignCenter:
        // The added 1 rounds an odd remainder up: area 100 and width 95 give (5 + 1) / 2 = 3. A
        // line wider than the area gets a negative shift, so it hangs out to the left.
        return (area - width + 1) / 2;
    case eAlignFar:
        return area - width;
    default:
        return 0;
    }
}

// How far an unscrolled single line is shifted right: never to the left.
int32_t textEditWholeShift(eAlignment alignment, int32_t area, int32_t width)
{
    const int32_t free = area - width;
    switch (alignment) {
    case eAlignCenter:
        // Here an odd remainder rounds down, so area 100 and width 95 give 2. Text wider than the
        // area gives 0 and starts at the left edge, where scrolling by first visible character
        // takes over.
        return std::max(free / 2, 0);
    case eAlignFar:
        return std::max(free, 0);
    default:
        return 0;
    }
}

} // namespace

bool TextEditControl::s_bReleaseFocusBeforeDataEvent = false;

TextEditControl::TextEditControl()
{
    m_item.setDrawMode(eDrawColor);
    m_item.setColor(DETAIL::PanelItem::kDefaultColor);
}

TextEditControl::~TextEditControl() = default;

void TextEditControl::doRegister() { addControlClass(&TextEditControl::getClassID, &TextEditControl::createControl); }

Control* TextEditControl::createControl() { return new TextEditControl; }

// ---- Text ----

void TextEditControl::setText(const char* text) { setText(std::string(text ? text : "")); }

void TextEditControl::setText(const std::string& text)
{
    // The item refuses text it already holds, and then buffer, cursor and selection stay as they
    // are. The saved text is not touched, so cancelling an edit still goes back to the text from
    // before the edit.
    if (!m_item.setText(text))
        return;
    m_buffer.setText(text);
    refit();
}

void TextEditControl::setValue(const char* text) { setValue(std::string(text ? text : "")); }

void TextEditControl::setValue(const std::string& text)
{
    if (m_bReadOnly || m_eState == eIdle)
        setText(text);
    // During an edit, a value equal to the one saved at its start is ignored. A caller that keeps
    // sending the old value therefore doesn't wipe out what the user has typed, while a new value
    // replaces it.
    if (text != m_strSavedText)
        setText(text);
}

void TextEditControl::setHintText(const std::string& text)
{
    if (text == m_strHintText)
        return;
    m_strHintText = text;
    // The hint matters on screen just while the field is empty, so other changes need no repaint.
    if (getText().empty())
        repaint();
}

void TextEditControl::takeBufferText()
{
    // Call this after each buffer change that alters text; until then measuring and drawing still
    // use the old text. A multi-line field also recomputes its draw area, because the number of
    // lines decides whether the scroll bar is needed.
    m_item.setText(m_buffer.getText());
    if (m_bMultiLine)
        calcDrawArea();
}

std::string TextEditControl::shownText() const
{
    // One asterisk stands for each byte, not each visible character, so cursor, selection and line
    // offsets into the real text are also valid in the masked string.
    return m_bPassword ? std::string(getText().size(), '*') : getText();
}

// ---- Modes ----

void TextEditControl::setMultiLine(bool on)
{
    if (on == m_bMultiLine)
        return;
    m_bMultiLine = on;
    calcDrawArea();
    repaint();
}

void TextEditControl::setReadOnly(bool on)
{
    if (on == m_bReadOnly)
        return;
    m_bReadOnly = on;
    // Turning on read-only in the middle of an edit commits the typed text through endEditMode
    // rather than dropping it. The flag is set first, so listeners already find the field
    // read-only.
    if (on && m_eState != eIdle)
        endEditMode(0, nullptr);
}

void TextEditControl::setPasswordMode(bool on)
{
    if (on == m_bPassword)
        return;
    m_bPassword = on;
    repaint();
}

void TextEditControl::setSuppressLeadingSpacesInReadOnlyMode(bool on)
{
    if (on == m_bSuppressLeadingSpaces)
        return;
    m_bSuppressLeadingSpaces = on;
    repaint();
}

void TextEditControl::setHasDisabledState(bool on) { DETAIL::editSetHasDisabledState(*this, m_bHasDisabledState, on); }

void TextEditControl::setEnable(bool enable) { DETAIL::editSetEnable(*this, m_bHasDisabledState, enable); }

// ---- Edit mode ----

bool TextEditControl::startEditMode(const GP::Point& point)
{
    // Starts an edit from code with the whole text selected, provided the point lies in the field.
    // If the field is already being edited it returns true at once and leaves the user's cursor
    // and selection alone; a drag in progress is turned into an edit without saving the text
    // again, because the press has done that.
    if (!getPosition().contains(point.x, point.y))
        return false;
    if (m_eState == eIdle) {
        m_strSavedText = getText();
        m_bCursorAtLineEnd = false;
        startEdit(0, nullptr);
    } else if (m_eState == eEditing) {
        return true;
    }
    m_buffer.selectAll();
    m_eState = eEditing;
    setKeyFocus();
    repaint();
    return true;
}

void TextEditControl::beginEditMode()
{
    m_eState = eEditing;
    setKeyFocus();
}

void TextEditControl::endEditMode(uint32_t eventID, UIA::EventData* data)
{
    // Remembered now because the state may become idle further down, and the gesture may only be
    // closed at the end if there was an edit.
    const bool wasEditing = m_eState != eIdle;
    TextEditEventData report;
    report.uiaEvent = eventID;
    report.eventData = data;
    if (m_bReleaseFocusBeforeDataEvent) {
        if (!wasEditing)
            return;
        // The state must be idle before focus is released: onReleaseKeyFocus would otherwise see
        // an edit and end it a second time. In this mode a call on an idle field returns without a
        // report; in the other mode listeners are still notified.
        m_eState = eIdle;
        releaseKeyFocus();
    }
    // This points into the field's own string and is not a copy, so a listener that wants to keep
    // the text beyond the notification has to copy it.
    report.text = getText().c_str();
    notifyListeners(eCtlValueChanged, &report, false);
    // A cursor of -1 means that no position is set. drawCaret then draws nothing, while the typing
    // and multi-line key handlers read it as the end of the text.
    m_buffer.setCursor(-1);
    m_buffer.setFirstVisible(0);
    m_bCursorAtLineEnd = false;
    releaseKeyFocus();
    m_buffer.resetSelection();
    if (wasEditing) {
        m_eState = eIdle;
        cancelEdit(eventID, data);
    }
    repaint();
}

void TextEditControl::cancelEditMode()
{
    const bool wasEditing = m_eState != eIdle;
    // Item and buffer both go back to the saved text, so the two copies stay equal. Unlike
    // endEditMode, this sends no eCtlValueChanged.
    m_item.setText(m_strSavedText);
    m_buffer.setText(m_strSavedText);
    m_buffer.setCursor(-1);
    m_buffer.setFirstVisible(0);
    m_buffer.resetSelection();
    m_bCursorAtLineEnd = false;
    releaseKeyFocus();
    m_eState = eIdle;
    // The edit's gesture ends too, without a value.
    if (wasEditing)
        cancelEdit(0, nullptr);
    // The restored text can have a different number of lines, which changes the scroll range and
    // the need for a bar.
    calcDrawArea();
    repaint();
}

// ---- Clipboard ----

void TextEditControl::onCopy()
{
    // Masked text must not reach the clipboard in clear, so copy and cut do nothing in password
    // mode. Pasting into such a field is still allowed.
    if (!m_bPassword)
        DETAIL::editCopy(m_buffer);
}

void TextEditControl::onCut()
{
    if (m_bPassword || m_eState != eEditing || !DETAIL::editCut(m_buffer))
        return;
    takeBufferText();
    repaint();
}

void TextEditControl::onPaste()
{
    // The state is tested before editPaste runs, so a field that isn't being edited keeps its
    // buffer. The item takes over the text just when the helper says that something was pasted.
    if (m_eState != eEditing || !DETAIL::editPaste(m_buffer))
        return;
    takeBufferText();
    repaint();
}

// ---- Lines ----

DETAIL::TextLines TextEditControl::lines() const
{
    // Built anew on each call, so the control stores no line starts that would have to be updated
    // when text or font changes. Leading spaces are suppressed just when the field is both
    // multi-line and read-only, since an editable field must show the spaces being typed.
    DETAIL::TextLines result(getText(), getEditFont());
    result.setSuppressLeadingSpaces(m_bMultiLine && m_bReadOnly && m_bSuppressLeadingSpaces);
    return result;
}

int32_t TextEditControl::breakWidth(const int* availableWidth) const
{
    // A width passed in still includes the left and right text borders, which come off here.
    // Without one, the width follows from the control's rectangle.
    if (availableWidth)
        return *availableWidth - m_item.getTextBorderLeft() - m_item.getTextBorderRight();
    // The pane's draw area, decided here from the rectangle so that breaking
    // never depends on whether the last layout showed the vertical bar: the
    // bar shows when the lines broken at the full width do not fit.
    const GP::Rect& rect = getPosition();
    const int32_t full = rect.getWidth() - 2 * kPaneBorder;
    const DETAIL::TextLines text = lines();
    const int32_t count = text.getNumLines(full);
    // For example, with line height 16 and 100 pixels of inner height, 6 lines need 96 and break
    // at the full width; 7 need 112, so the bar's width is taken off and the text is broken again
    // in the narrower space. A single line never gives up width for a bar, however low the field
    // is.
    return count > 1 && count * text.getLineHeight() > rect.getHeight() - 2 * kPaneBorder ? full - getScrollBarOffset()
                                                                                         : full;
}

int TextEditControl::getLineHeight() const { return lines().getLineHeight(); }

const char* TextEditControl::getNextLine(const char* line, int& consumed, int& width, int* availableWidth) const
{
    const char* text = getText().c_str();
    // The line pointer must point into the field's current text, because it is turned into an
    // offset by subtraction. After the last line the result is null, though consumed and width are
    // still filled in.
    const DETAIL::TextLines::Line next = lines().getNextLine(int32_t(line - text), breakWidth(availableWidth));
    consumed = next.consumed;
    width = next.width;
    return next.next >= 0 ? text + next.next : nullptr;
}

int TextEditControl::getNumLines() const { return lines().getNumLines(breakWidth(nullptr)); }

const char* TextEditControl::getNthLine(int n) const
{
    const int32_t start = lines().getNthLine(n, breakWidth(nullptr));
    return start >= 0 ? getText().c_str() + start : nullptr;
}

const char* TextEditControl::getLineFromY(int y, int& line) const
{
    const int32_t inside = y - getPosition().y1 - m_item.getTextBorderTop() - getScrollOffset().y;
    line = std::max(inside, 0) / std::max(getLineHeight(), 1);
    return getNthLine(line);
}

int32_t TextEditControl::cursorLineStart(int32_t& line) const
{
    const DETAIL::TextLines text = lines();
    const int32_t width = breakWidth(nullptr);
    const int32_t cursor = m_buffer.getCursor();
    int32_t start = 0;
    line = 0;
    for (;;) {
        const int32_t next = text.getNextLine(start, width).next;
        if (next < 0 || cursor < next || (cursor == next && m_bCursorAtLineEnd))
            return start;
        start = next;
        ++line;
    }
}

const char* TextEditControl::getCursorLine(int& line, int& lineStart) const
{
    int32_t number = 0;
    lineStart = cursorLineStart(number);
    line = number;
    return getText().c_str() + lineStart;
}

void TextEditControl::scrollIntoView(int line)
{
    const int32_t lineHeight = getLineHeight();
    const int32_t top = line * lineHeight;
    GP::Point offset = getScrollOffset();
    const int32_t visible = getPosition().getHeight() - m_item.getTextBorderTop() - m_item.getTextBorderBottom();
    if (top + offset.y < 0)
        offset.y = -top;
    else if (top + lineHeight + offset.y > visible)
        offset.y = visible - top - lineHeight;
    setScrollOffset(offset);
}

void TextEditControl::scrollCursorIntoView()
{
    int32_t line = 0;
    cursorLineStart(line);
    scrollIntoView(line);
}

void TextEditControl::setCursorPosFromPixel(const GP::Point& point)
{
    const std::string& text = getText();
    const int32_t size = int32_t(text.size());
    int32_t x = point.x - getPosition().x1 - m_item.getTextBorderLeft();
    if (m_bMultiLine) {
        int line = 0;
        const char* start = getLineFromY(point.y, line);
        // There is no line at this height, so a click below the text puts the cursor behind its
        // last character.
        if (!start) {
            m_buffer.setCursor(size);
            return;
        }
        const int32_t from = int32_t(start - text.c_str());
        const DETAIL::TextLines::Line current = lines().getNextLine(from, breakWidth(nullptr));
        // The line was drawn shifted by its alignment, so the same shift comes off before the
        // nearest character boundary is looked up.
        x -= textEditLineShift(getHorzAlignment(), breakWidth(nullptr), current.width);
        const int32_t end = current.next >= 0 ? current.next : size;
        const int32_t cursor = from + DETAIL::editNearestBoundary(getEditFont(), start, end - from, x);
        // A click near the right end of a broken line yields the offset where the next line
        // starts. The flag keeps the caret on the clicked line instead of letting it jump down to
        // the next one.
        m_bCursorAtLineEnd = current.next >= 0 && cursor >= current.next;
        m_buffer.setCursor(m_bCursorAtLineEnd ? current.next : cursor);
        return;
    }
    const int32_t first = std::min(m_buffer.getFirstVisible(), size);
    // Alignment applies just while the line is unscrolled, as in drawSingleLine; a scrolled line
    // starts at the left edge of the box.
    if (first == 0) {
        const int32_t area = getPosition().getWidth() - m_item.getTextBorderLeft() - m_item.getTextBorderRight();
        x -= textEditWholeShift(getHorzAlignment(), area, DETAIL::editTextWidth(getEditFont(), text.c_str(), size));
    }
    int32_t cursor = first + DETAIL::editNearestBoundary(getEditFont(), text.c_str() + first, size - first, x);
    // A point left of a scrolled line moves the cursor one further step back, so dragging out to
    // the left can reach text that is scrolled out of view.
    if (x < 0 && first > 0 && cursor > 0)
        --cursor;
    m_buffer.setCursor(cursor);
}

void TextEditControl::getTotalSize(int& width, int& height)
{
    width = getPosition().getWidth() - 2 * getScrollBarOffset() - m_item.getTextBorderLeft() -
            m_item.getTextBorderRight();
    const int32_t count = getNumLines();
    if (count == 1) {
        width = height = 1; // one line never scrolls
        return;
    }
    height = count * getLineHeight();
}

int TextEditControl::getTextHeight(int width) const
{
    // The width passed in includes the text borders, as breakWidth expects, and the returned
    // height includes the top and bottom borders.
    return lines().getTextHeight(breakWidth(&width)) + m_item.getTextBorderTop() + m_item.getTextBorderBottom();
}

GP::Point TextEditControl::getOptimalSize(int minWidth, int minHeight, int maxWidth, int maxHeight) const
{
    const GP::Rect& rect = getPosition();
    const DETAIL::EditFont* font = getEditFont();
    // Nothing can be measured without a font, so the present size counts as the best one.
    if (!font)
        return {rect.getWidth(), rect.getHeight()};
    const int32_t bordersX = m_item.getTextBorderLeft() + m_item.getTextBorderRight();
    const int32_t bordersY = m_item.getTextBorderTop() + m_item.getTextBorderBottom();
    const std::string& text = getText();
    int32_t width = 0, height = 0;
    if (!m_bMultiLine) {
        width = font->getTextWidth(text.c_str(), int32_t(text.size())) + bordersX;
        height = font->getCharHeight() + bordersY;
        if (maxWidth > 0 && width > maxWidth)
            width = maxWidth;
    } else {
        const int32_t inset = 2 * kPaneBorder;
        // A maximum of 0 or less means no limit. INT_MAX leaves the line breaker practically
        // unlimited room, and the insets are only subtracted from it, so the sum can't overflow.
        const int32_t available = maxWidth > 0 ? maxWidth : INT_MAX;
        height = getTextHeight(available - inset) + inset;
        if (maxHeight > 0 && height > maxHeight && maxWidth > 0) {
            height = getTextHeight(maxWidth - inset) + inset;
            width = maxWidth;
        } else {
            // The text fits in height, or has no width limit, so the field shrinks to its widest
            // line. All lines have to be walked, since each start comes from the line before.
            const DETAIL::TextLines text = lines();
            int widest = 0;
            int32_t start = 0;
            for (;;) {
                const DETAIL::TextLines::Line line = text.getNextLine(start, available - inset - bordersX);
                widest = std::max(widest, int(line.width));
                if (line.next < 0)
                    break;
                start = line.next;
            }
            width = widest + bordersX + inset;
            if (maxWidth > 0 && width > maxWidth) {
                width = maxWidth;
                height = getTextHeight(maxWidth - inset) + inset;
            }
        }
    }
    // Minimums are applied after maximums and win a conflict: maxWidth 100 with minWidth 120 gives
    // 120.
    if (maxHeight > 0)
        height = std::min(height, maxHeight);
    if (minWidth > 0)
        width = std::max(width, minWidth);
    if (minHeight > 0)
        height = std::max(height, minHeight);
    return {width, height};
}

void TextEditControl::setEditFont(const DETAIL::EditFont* font)
{
    m_font.set(font);
    refit();
}

// ---- Appearance ----

void TextEditControl::refit()
{
    // The size is settled first because a changed picture, font or border can alter the rectangle
    // and with it the line breaks. The selection is dropped as well, so appearance setters that
    // really change something end any selection.
    adjustSize();
    m_buffer.resetSelection();
    repaint();
}

void TextEditControl::adjustSize()
{
    GP::Rect rect = getPosition();
    // The item may alter the rectangle to suit its own draw mode and contents; the result has to
    // be stored before the draw area is computed from it.
    m_item.adjustSize(rect);
    setPosition(rect);
    calcDrawArea();
}

void TextEditControl::applyIfChanged(bool changed)
{
    if (changed)
        refit();
}

void TextEditControl::applyBorder(void (DETAIL::TextPanelItem::*set)(int32_t), int32_t pixels)
{
    (m_item.*set)(pixels);
    refit();
}

void TextEditControl::setDrawMode(eDrawMode mode) { applyIfChanged(m_item.setDrawMode(mode)); }
void TextEditControl::setPictureID(uint32_t id)
{
    // The old ID is compared before the call, which overwrites it. The call stands first in the
    // condition below so that it runs even when the ID is unchanged, and a changed ID causes a
    // refit whatever the call returns. setFontID works the same way.
    const bool changed = id != m_item.getPictureID();
    applyIfChanged(setPanelItemPictureID(m_item, id) || changed);
}
void TextEditControl::setColor(uint32_t color) { applyIfChanged(m_item.setColor(color)); }
void TextEditControl::setPanelPropertiesFrom(const DETAIL::PanelItem& panel)
{
    applyIfChanged(m_item.setPanelPropertiesFrom(panel));
}
void TextEditControl::setFontID(uint32_t id)
{
    const bool changed = id != m_item.getFontID();
    applyIfChanged(setTextItemFontID(m_item, id) || changed);
}
void TextEditControl::setHorzAlignment(eAlignment alignment) { applyIfChanged(m_item.setHorzAlignment(alignment)); }
void TextEditControl::setVertAlignment(eAlignment alignment) { applyIfChanged(m_item.setVertAlignment(alignment)); }
void TextEditControl::setTextPropertiesFrom(const DETAIL::TextItem& text)
{
    const bool changed = m_item.setTextPropertiesFrom(text);
    // Buffer and item must hold equal text whatever the copied properties brought along, so the
    // buffer is reloaded before any refit.
    m_buffer.setText(getText());
    applyIfChanged(changed);
}
void TextEditControl::setExternalPicture(UIA::Picture* picture)
{
    m_item.setExternalPicture(picture);
    refit();
}
void TextEditControl::setTextBorderTop(int32_t pixels) { applyBorder(&DETAIL::TextPanelItem::setTextBorderTop, pixels); }
void TextEditControl::setTextBorderBottom(int32_t pixels)
{
    applyBorder(&DETAIL::TextPanelItem::setTextBorderBottom, pixels);
}
void TextEditControl::setTextBorderLeft(int32_t pixels) { applyBorder(&DETAIL::TextPanelItem::setTextBorderLeft, pixels); }
void TextEditControl::setTextBorderRight(int32_t pixels)
{
    applyBorder(&DETAIL::TextPanelItem::setTextBorderRight, pixels);
}
void TextEditControl::setTextPanelPropertiesFrom(const DETAIL::TextPanelItem& item)
{
    m_item.setTextPanelPropertiesFrom(item);
    m_buffer.setText(getText());
    refit();
}

// ---- Life and events ----

void TextEditControl::onInit(Form* form)
{
    ScrollablePaneControl::onInit(form);
    initTextPanelItem(m_item);
    // Sizing comes after the item is initialised, because it relies on the item's resources.
    // onDestroy goes backwards and stops the caret before the item is released.
    adjustSize();
    m_caret.start(*this);
}

void TextEditControl::onDestroy()
{
    m_caret.stop(*this);
    deInitTextPanelItem(m_item);
    Control::onDestroy();
}

void TextEditControl::onReleaseKeyFocus()
{
    // Losing the key focus commits the edit and does not cancel it. In the selecting state nothing
    // ends here, because the mouse button is still down and its release begins the editing state.
    if (m_eState == eEditing)
        endEditMode(0, nullptr);
}

bool TextEditControl::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == eTkCaptureLost) {
        if (m_bMultiLine)
            ScrollablePaneControl::onEvent(event, data); // ends a bar drag or paging
        releaseMouseCapture();
        return true;
    }
    // The pane's handler runs the bars of a multi-line field.
    if (m_bMultiLine ? ScrollablePaneControl::onEvent(event, data) : Control::onEvent(event, data))
        return true;
    if (event == UIA::eEvtTimer) {
        // Timer events drive the caret. They are consumed in idle state too, but then without a
        // repaint.
        if (m_eState != eIdle) {
            m_caret.blink();
            repaint();
        }
        return true;
    }
    if (event >= UIA::eEvtMouseButton && event < 1100)
        return onMouseEvent(event, data);
    if (event >= UIA::eEvtKeyDown && event < 1200)
        return onKeyEvent(event, data);
    return false;
}

bool TextEditControl::onMouseEvent(uint32_t event, UIA::EventData* data)
{
    // A read-only field ignores the mouse here, so it can't be selected from or edited; the pane's
    // handler in onEvent has already had its turn with the bars.
    if (m_bReadOnly || !data)
        return false;
    if (event == UIA::eEvtMouseMove) {
        if (m_eState != eSelecting)
            return false;
        const auto* mouse = static_cast<UIA::MouseMoveEventData*>(data);
        const int32_t old = m_buffer.getCursor();
        // The cursor move has to sit between beginSelection and endSelection: the first takes the
        // old position, the second the new one, and passing true extends the existing selection.
        m_buffer.beginSelection(true);
        setCursorPosFromPixel({mouse->x, mouse->y});
        m_buffer.endSelection(true);
        if (m_buffer.getCursor() != old) {
            if (m_bMultiLine)
                scrollCursorIntoView();
            repaint();
        }
        return true;
    }
    if (event != UIA::eEvtMouseButton)
        return false;
    auto* mouse = static_cast<UIA::MouseButtonEventData*>(data);
    if (mouse->button != 1)
        return false;
    switch (mouse->action) {
    case 1: // press
        if (m_eState == eIdle) {
            // Saved on the step out of idle and not on later clicks, so cancelling restores the
            // text from before the whole edit and not from some point within it.
            m_strSavedText = getText();
            m_bCursorAtLineEnd = false;
        }
        m_eState = eSelecting;
        // With the capture held, the drag keeps getting moves and the release even when the
        // pointer leaves the field.
        setMouseCapture();
        setCursorPosFromPixel({mouse->x, mouse->y});
        m_buffer.resetSelection();
        m_caret.show();
        repaint();
        return true;
    case 2: // release
        if (m_eState != eSelecting)
            return false;
        releaseMouseCapture();
        // The state changes before the focus is asked for, and the edit is reported as started on
        // release, not on press.
        m_eState = eEditing;
        setKeyFocus();
        startEdit(UIA::eEvtMouseButton, data);
        return true;
    case 3: // double click
        // Usually the first click has already begun the edit. If not, the double click does that
        // work itself before selecting all the text.
        if (m_eState == eIdle) {
            m_strSavedText = getText();
            m_bCursorAtLineEnd = false;
            startEdit(UIA::eEvtMouseButton, data);
        }
        if (hasMouseCapture())
            releaseMouseCapture();
        m_buffer.selectAll();
        m_eState = eEditing;
        setKeyFocus();
        repaint();
        return true;
    default:
        return false;
    }
}

bool TextEditControl::onKeyEvent(uint32_t event, UIA::EventData* data)
{
    if (m_bReadOnly || m_eState == eIdle || !data)
        return false;
    const int32_t size = int32_t(getText().size());
    // A cursor beyond the text would make the handlers read past its end, for instance where
    // onCharacter looks at the byte before the cursor.
    if (m_buffer.getCursor() > size)
        m_buffer.setCursor(size);
    if (event == UIA::eEvtKeyDown)
        return onKeyDown(*static_cast<UIA::KeyDownEventData*>(data));
    if (event == UIA::eEvtChar)
        return onCharacter(static_cast<UIA::CharEventData*>(data)->character);
    return false;
}

bool TextEditControl::onKeyDown(const UIA::KeyDownEventData& key)
{
    const uint32_t code = key.key & kTeKeyCodeMask;
    const bool shift = key.key & UIA::eModShift;
    const bool command = key.key & UIA::eModCommand;
    auto* data = const_cast<UIA::KeyDownEventData*>(&key);
    // These shortcuts need the editing state, so they do nothing special during a drag. They count
    // as handled even if there was nothing to copy, cut or paste.
    if (command && m_eState == eEditing && (code == eTeKeyV || code == eTeKeyX || code == eTeKeyC)) {
        if (code == eTeKeyV)
            onPaste();
        else if (code == eTeKeyX)
            onCut();
        else
            onCopy();
        return true;
    }
    switch (code) {
    case eTeKeyEscape:
        // Held-down repeats are swallowed without acting, so one long press cancels just once; the
        // committing keys below follow the same rule.
        if (key.firstPress) {
            cancelEdit(UIA::eEvtKeyDown, data);
            cancelEditMode();
        }
        return true;
    case eTeKeyReturn:
        // In a multi-line field plain Return makes a new line, and Command with Return commits. In
        // a single-line field Return always commits.
        if (m_bMultiLine && !command)
            return false; // the character event types the line feed
        [[fallthrough]];
    case eTeKeyTab:
    case eTeKeyEnter:
        if (key.firstPress)
            endEditMode(UIA::eEvtKeyDown, data);
        return true;
    default:
        break;
    }
    // False means that the key was not used, so the caller can pass it on.
    const bool handled = m_bMultiLine ? onMultiLineKey(code, shift, command) : m_buffer.onKey(code, shift);
    if (handled) {
        // A single-line deletion has so far changed only the buffer, so the item must catch up
        // before the repaint.
        if (code == DETAIL::TextEditBuffer::eKeyBackspace || code == DETAIL::TextEditBuffer::eKeyForwardDelete) {
            takeBufferText();
            m_bCursorAtLineEnd = false;
        }
        repaint();
    }
    return handled;
}

int32_t TextEditControl::caretXInLine(int32_t lineStart) const
{
    const DETAIL::TextLines::Line line = lines().getNextLine(lineStart, breakWidth(nullptr));
    // The count is limited to the drawn length, so a caret behind characters that the line
    // consumes but doesn't draw stands at the end of the visible text. The lower limit of 0 covers
    // a cursor of -1.
    const int32_t count = std::min(m_buffer.getCursor() - lineStart, line.length);
    return DETAIL::editTextWidth(getEditFont(), getText().c_str() + lineStart, std::max(count, 0));
}

void TextEditControl::moveVertical(bool up, bool shift)
{
    // The caller must have checked that a line exists in the wanted direction, since a missing one
    // would give a start of -1. The x position is measured anew on each move, so going through a
    // short line loses the earlier column.
    const DETAIL::TextLines text = lines();
    const int32_t width = breakWidth(nullptr);
    const int32_t size = int32_t(getText().size());
    int32_t line = 0;
    const int32_t lineStart = cursorLineStart(line);
    const int32_t x = caretXInLine(lineStart);
    // The target line's start and the start of the line after it (or the end).
    const int32_t from = up ? text.getNthLine(line - 1, width) : text.getNextLine(lineStart, width).next;
    const int32_t limit = up ? lineStart : text.getNextLine(from, width).next;
    const int32_t end = limit >= 0 ? limit : size;
    m_buffer.beginSelection(shift);
    const int32_t cursor = from + DETAIL::editNearestBoundary(getEditFont(), getText().c_str() + from, end - from, x);
    // With lines starting at 0, 6 and 12, moving up from the third line searches offsets 6 to 12.
    // If 12 is nearest, the flag is set, so the caret stands at the end of the second line and not
    // back at the start of the third.
    m_bCursorAtLineEnd = limit >= 0 && cursor >= limit;
    m_buffer.setCursor(m_bCursorAtLineEnd ? limit : cursor);
    m_buffer.endSelection(shift);
}

bool TextEditControl::onMultiLineKey(uint32_t code, bool shift, bool command)
{
    const DETAIL::TextLines text = lines();
    const int32_t width = breakWidth(nullptr);
    const int32_t size = int32_t(getText().size());
    // An unset cursor counts as the end of the text and is written back, because cursorLineStart
    // reads it from the buffer and would take -1 for the first line.
    int32_t cursor = m_buffer.getCursor() < 0 ? size : m_buffer.getCursor();
    m_buffer.setCursor(cursor);
    int32_t line = 0;
    const int32_t lineStart = cursorLineStart(line);
    const int32_t next = text.getNextLine(lineStart, width).next;
    const bool atStart = cursor == 0, atEnd = cursor >= size;
    switch (code) {
    case DETAIL::TextEditBuffer::eKeyBackspace:
    case DETAIL::TextEditBuffer::eKeyForwardDelete:
        m_buffer.onKey(code, shift);
        takeBufferText();
        m_bCursorAtLineEnd = false;
        if (code == DETAIL::TextEditBuffer::eKeyBackspace)
            scrollCursorIntoView();
        return true;
    case DETAIL::TextEditBuffer::eKeyHome:
    case DETAIL::TextEditBuffer::eKeyLeft:
    case DETAIL::TextEditBuffer::eKeyEnd:
    case DETAIL::TextEditBuffer::eKeyRight:
        break;
    case eTeKeyUp:
        // There is no line above, so the key is reported as unused; Down on the last line does the
        // same.
        if (line == 0)
            return false;
        moveVertical(true, shift);
        scrollCursorIntoView();
        return true;
    case eTeKeyDown:
        if (next < 0)
            return false;
        moveVertical(false, shift);
        scrollCursorIntoView();
        return true;
    default:
        return false;
    }
    const bool backwards = code == DETAIL::TextEditBuffer::eKeyHome || code == DETAIL::TextEditBuffer::eKeyLeft;
    // At the outer ends there is nowhere to go. Without shift the key still clears a selection,
    // and with shift the selection stays.
    if (backwards ? atStart : atEnd) {
        if (!shift)
            m_buffer.resetSelection();
        return true;
    }
    m_buffer.beginSelection(shift);
    if (code == DETAIL::TextEditBuffer::eKeyHome) {
        cursor = command ? 0 : lineStart;
        m_bCursorAtLineEnd = false;
    } else if (code == DETAIL::TextEditBuffer::eKeyEnd) {
        // End on a broken line sets the cursor to the next line's start with the flag on, which
        // shows it at the end of this line. On the last line, or with Command, it goes to the end
        // of the text.
        m_bCursorAtLineEnd = !command && next >= 0;
        cursor = command || next < 0 ? size : next;
    } else if (code == DETAIL::TextEditBuffer::eKeyLeft) {
        // At a wrapped line's start the caret first moves to the end of the line before.
        if (!m_bCursorAtLineEnd && cursor == lineStart && line > 0) {
            m_bCursorAtLineEnd = true;
        } else {
            --cursor;
            m_bCursorAtLineEnd = false;
        }
    } else if (m_bCursorAtLineEnd) {
        m_bCursorAtLineEnd = false; // the caret moves to the next line's start
    } else {
        ++cursor;
        // Right stops twice at a line break, mirroring Left. With lines at 0 and 6, Right from 5
        // gives 6 at the end of the first line; the next Right keeps 6 but clears the flag,
        // showing the second line's start. On the last line next is negative, so the flag stays
        // off.
        m_bCursorAtLineEnd = cursor == next;
    }
    m_buffer.setCursor(cursor);
    m_buffer.endSelection(shift);
    scrollCursorIntoView();
    return true;
}

bool TextEditControl::onCharacter(char c)
{
    // The cast keeps bytes from 0x80 up out of this test, as they would be negative where char is
    // signed. Control characters are swallowed, except that a carriage return in a multi-line
    // field becomes a line feed.
    if (uint8_t(c) < 0x20) {
        if (!(m_bMultiLine && c == '\r'))
            return true;
        c = '\n';
    }
    const std::string& text = getText();
    const int32_t cursor = m_buffer.getCursor() < 0 ? int32_t(text.size()) : m_buffer.getCursor();
    // A line feed typed at a line end after a line feed stays in front of the new one.
    const bool keepBefore = m_bMultiLine && c == '\n' && !m_buffer.hasSelection() && cursor > 0 &&
                            (cursor == int32_t(text.size()) || m_bCursorAtLineEnd) && text[size_t(cursor - 1)] == '\n';
    m_buffer.insert(std::string(1, c));
    takeBufferText();
    m_bCursorAtLineEnd = false;
    if (keepBefore)
        m_buffer.setCursor(m_buffer.getCursor() - 1);
    if (m_bMultiLine)
        scrollCursorIntoView();
    repaint();
    return true;
}

// ---- Drawing ----

void TextEditControl::onDraw(UIA::Picture& picture)
{
    const GP::Rect& rect = getPosition();
    // The panel is painted first, then the pane's part, then the text, so that later layers lie on
    // top.
    m_item.draw(picture, rect, 0, rect);
    if (m_bMultiLine)
        ScrollablePaneControl::onDraw(picture);
    const DETAIL::EditFont* font = getEditFont();
    if (!font)
        return;
    if (showsHintText())
        drawHintText(picture, *font);
    else if (m_bMultiLine)
        drawMultiLine(picture, *font);
    else
        drawSingleLine(picture, *font);
}

void TextEditControl::drawCaret(UIA::Picture& picture, const DETAIL::EditFont& font, int32_t x, int32_t y) const
{
    if (m_eState != eIdle && m_caret.isShown() && m_buffer.getCursor() >= 0)
        font.drawCursor(picture, x, y);
}

GP::Rect TextEditControl::singleLineBox() const
{
    const GP::Rect& rect = getPosition();
    const int32_t x0 = rect.x1 + m_item.getTextBorderLeft();
    const int32_t y0 = rect.y1 + m_item.getTextBorderTop();
    return GP::Rect(x0, y0, rect.x2 - m_item.getTextBorderRight(), rect.y2 - m_item.getTextBorderBottom());
}

int32_t TextEditControl::singleLineTop(const GP::Rect& box, const DETAIL::EditFont& font) const
{
    // The result is negative when the font is taller than the box, so centred text then sticks out
    // evenly above and below.
    const int32_t free = box.getHeight() - font.getCharHeight();
    return getVertAlignment() == eAlignCenter ? box.y1 + free / 2
           : getVertAlignment() == eAlignFar  ? box.y1 + free
                                              : box.y1;
}

// The hint sits where the first line of text would, at half the strength of
// the field's ink, so it never reads as the field's own text.
void TextEditControl::drawHintText(UIA::Picture& picture, const DETAIL::EditFont& font)
{
    const GP::Rect box = singleLineBox();
    const int32_t size = int32_t(m_strHintText.size());
    const int32_t x = box.x1 + textEditWholeShift(getHorzAlignment(), box.getWidth(),
                                                  font.getTextWidth(m_strHintText.c_str(), size));
    const int32_t y = singleLineTop(box, font);
    DETAIL::editDrawDimmed(picture, font, x, y, box.x2 - x, box.y2 - y, m_strHintText.c_str(), size);
}

void TextEditControl::drawSingleLine(UIA::Picture& picture, const DETAIL::EditFont& font)
{
    const GP::Rect box = singleLineBox();
    const std::string shown = shownText();
    const int32_t size = int32_t(shown.size());
    const int32_t w = box.getWidth();
    // This may change the buffer's first visible character, so it has to run before that value is
    // read below. An idle field is left unscrolled by endEditMode and needs no adjustment.
    if (m_eState != eIdle && size > 0)
        DETAIL::editKeepCursorVisible(&font, m_buffer, shown, w);
    const int32_t first = std::min(m_buffer.getFirstVisible(), size);
    const int32_t shift = first == 0 ? textEditWholeShift(getHorzAlignment(), w, font.getTextWidth(shown.c_str(), size)) : 0;
    const int32_t y = singleLineTop(box, font);
    const int32_t x = box.x1 + shift;
    DETAIL::editDrawSpan(picture, font, m_buffer, shown, first, size - first, x, y, box.x2 - x, box.y2 - y,
                         getPosition().x2);
    const int32_t cursor = m_buffer.getCursor();
    // An unset cursor of -1 is smaller than any first visible offset, so it draws no caret.
    if (cursor >= first)
        drawCaret(picture, font, x + font.getTextWidth(shown.c_str() + first, std::min(cursor, size) - first), box.y1);
}

void TextEditControl::drawMultiLine(UIA::Picture& picture, const DETAIL::EditFont& font)
{
    const bool wasClipping = picture.isClipping();
    const GP::Rect savedClip = picture.getClipRect();
    const GP::Rect cut = wasClipping ? getDrawArea().intersection(savedClip) : getDrawArea();
    // Nothing is visible, and leaving here is fine because the clip rectangle has not yet been
    // changed.
    if (cut.isEmpty())
        return;
    picture.setClipRect(cut);
    const GP::Rect& rect = getPosition();
    const std::string shown = shownText();
    const DETAIL::TextLines text = lines();
    const GP::Point offset = getScrollOffset();
    const int32_t x0 = rect.x1 + m_item.getTextBorderLeft() + offset.x;
    const int32_t y0 = rect.y1 + m_item.getTextBorderTop() + offset.y;
    const int32_t areaWidth = breakWidth(nullptr);
    const int32_t lineHeight = getLineHeight();
    // Counts the pixels from the current line's top down to the field's lower edge. With 100
    // pixels of height and offset -32 it starts at 132; at line height 16 the ninth line has 4
    // pixels left and is drawn that high. Lines scrolled off the top are walked too, since later
    // starts depend on them, and the clip hides them.
    int32_t left = rect.getHeight() - m_item.getTextBorderTop() - m_item.getTextBorderBottom() - offset.y;
    int32_t start = 0;
    for (int32_t i = 0; left > 0; ++i, left -= lineHeight) {
        const DETAIL::TextLines::Line line = text.getNextLine(start, areaWidth);
        const int32_t x = x0 + textEditLineShift(getHorzAlignment(), areaWidth, line.width);
        DETAIL::editDrawSpan(picture, font, m_buffer, shown, start, line.length, x, y0 + i * lineHeight, line.width,
                             std::min(lineHeight, left), cut.x2);
        if (line.next < 0)
            break;
        start = line.next;
    }
    int32_t cursorLine = 0;
    const int32_t lineStart = cursorLineStart(cursorLine);
    const DETAIL::TextLines::Line line = text.getNextLine(lineStart, areaWidth);
    // Drawn before the clip is restored, so a caret on a line scrolled out of view doesn't appear
    // outside the draw area.
    drawCaret(picture, font, x0 + caretXInLine(lineStart) + textEditLineShift(getHorzAlignment(), areaWidth, line.width),
              y0 + cursorLine * lineHeight);
    if (wasClipping)
        picture.setClipRect(savedClip);
    else
        picture.resetClipRect();
}

// ---- Record ----

bool TextEditControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    // Version 0 is refused, as are versions the shared check does not know. The layout then
    // depends on the number: up to 3 the text fields are stored one by one, from 4 on the item
    // reads its own part.
    if (!stream.isOk() || version == 0 || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "TextEdit control"))
        return false;
    m_bPendingFontSettings = false;
    if (version <= 3) {
        if (version == 3)
            stream.readU32(); // unused
        const uint32_t fontID = stream.readU32();
        // These three values exist in version 2 alone. They are kept and marked as pending, not
        // applied at this point.
        if (version == 2) {
            m_uSelectionFontPictureID = stream.readU32();
            m_uSelectionColor = stream.readU32();
            m_uCursorPictureID = stream.readU32();
            m_bPendingFontSettings = true;
        }
        const std::string text = stream.readString();
        const uint8_t horz = stream.readU8();
        const uint8_t vert = stream.readU8();
        // The item is filled only after all reads have succeeded, so a record cut short here
        // leaves its text and alignment unchanged.
        if (!stream.isOk())
            return false;
        m_item.setText(text);
        m_item.setFontID(fontID);
        // The old records hold a yes-or-no byte, so any value but 0 means centred and far
        // alignment can't occur.
        m_item.setHorzAlignment(horz ? eAlignCenter : eAlignNear);
        m_item.setVertAlignment(vert ? eAlignCenter : eAlignNear);
    } else if (!m_item.read(stream)) {
        return false;
    }
    // Older records lack these flags, and the control then keeps the modes it already has.
    if (version >= 5) {
        m_bMultiLine = stream.readS8() != 0;
        m_bReadOnly = stream.readS8() != 0;
        m_bPassword = stream.readS8() != 0;
        m_bSuppressLeadingSpaces = stream.readS8() != 0;
    }
    if (version >= 6)
        m_bHasDisabledState = stream.readS8() != 0;
    // Reading fills the item alone, so the buffer is brought level before the new layout is made.
    m_buffer.setText(getText());
    refit();
    return stream.isOk();
}

bool TextEditControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    const Lib::eWriteVersion asked = Lib::getWriteVersion();
    // Older targets get a shorter record: 4 carries no mode flags, 5 adds four of them, and 6 adds
    // the disabled state. The thresholds and the field order must match those in read.
    const uint32_t version = asked == Lib::eWriteVersion3000000                                  ? 4
                             : asked == Lib::eWriteVersion3000004 || asked == Lib::eWriteVersion3000005 ? 5
                                                                                                  : kRecordVersion;
    stream.writeU32(version);
    m_item.write(stream);
    if (version >= 5) {
        stream.writeS8(m_bMultiLine);
        stream.writeS8(m_bReadOnly);
        stream.writeS8(m_bPassword);
        stream.writeS8(m_bSuppressLeadingSpaces);
    }
    if (version >= 6)
        stream.writeS8(m_bHasDisabledState);
    return stream.isOk();
}

} // namespace QZ::XGL
