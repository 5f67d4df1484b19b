/*
 * Shows one number as text in a panel and lets the user drag it, step it by key or type it. The
 * model holds the value and its rules, the panel item the text on show, and the buffer the text,
 * cursor and selection of an edit. Typed text goes from buffer to item at once, but is parsed into
 * the model when the edit ends. onEvent hands mouse and key events to handlers that act by
 * m_eState: idle, selecting, editing or dragging. Drags and text edits are bracketed by startEdit
 * and endEdit, and value changes reach the listeners through notifyListenersValueChanged.
 */
#include "xgl/src/Controls/ValueEditControl_XGL.h"

#include "gp/src/Common/Stream_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Picture_UIA.h"
#include "xgl/src/Detail/RecordVersion_XGL.h"
#include "xgl/src/Init_XGL.h"

#include <algorithm>
#include <cstring>

namespace QZ::XGL {

namespace {

// Window-layer key codes the value field handles beyond the edit buffer's.
enum eValueEditKey : uint32_t {
    eVeKeyEscape = 1,
    eVeKeyTab = 6,
    eVeKeyReturn = 13,
    eVeKeyEnter = 159,
    eVeKeyC = 67,
    eVeKeyV = 86,
    eVeKeyX = 88,
};
// A key event packs modifiers and key code into one word. Codes are compared after this mask,
// while modifier flags are tested on the unmasked word.
constexpr uint32_t kVeKeyCodeMask = 0xFFFF;

// The range of a record: two numbers of the mode's width (none for other modes).
void readValueRange(GP::Stream& stream, eValueMode mode, Value& min, Value& max)
{
    // The mode fixes how many bytes are taken, so it must be read from the record before the
    // range. For a mode without a case nothing is read and min and max keep what the caller put
    // in.
    switch (mode) {
    case eValueModeFloat:
        min = Value(stream.readF32());
        max = Value(stream.readF32());
        break;
    case eValueModeInt:
    case eValueModeNote:
    case eValueModeChannel:
        min = Value(int(stream.readS32()), mode);
        max = Value(int(stream.readS32()), mode);
        break;
    case eValueModeDouble:
        min = Value(stream.readF64());
        max = Value(stream.readF64());
        break;
    default:
        break;
    }
}

// Mirror of readValueRange: both must list the same modes with the same widths, or every field
// after the range would be read from the wrong position.
void writeValueRange(GP::Stream& stream, eValueMode mode, const Value& min, const Value& max)
{
    switch (mode) {
    case eValueModeFloat:
        stream.writeF32(min.getFloat());
        stream.writeF32(max.getFloat());
        break;
    case eValueModeInt:
    case eValueModeNote:
    case eValueModeChannel:
        stream.writeS32(min.getInt());
        stream.writeS32(max.getInt());
        break;
    case eValueModeDouble:
        stream.writeF64(min.getDouble());
        stream.writeF64(max.getDouble());
        break;
    default:
        break;
    }
}

} // namespace

ValueEditControl::ValueEditControl()
{
    // onStepKey takes keys only while the control is selected, so stepping depends on this.
    setSelectable(true);
    refreshText(false);
}

ValueEditControl::~ValueEditControl() = default;

void ValueEditControl::doRegister() { addControlClass(&ValueEditControl::getClassID, &ValueEditControl::createControl); }

Control* ValueEditControl::createControl() { return new ValueEditControl; }

// ---- Value ----

void ValueEditControl::setValue(Value value, bool notify, uint32_t eventID, UIA::EventData* data, bool isFinal)
{
    // The model must take the value before the text is refreshed and the listeners are told,
    // because both read it back from there.
    m_model.setValue(value);
    refreshText(true);
    if (notify)
        notifyListenersValueChanged(eventID, data, isFinal);
}

void ValueEditControl::notifyListenersValueChanged(uint32_t eventID, UIA::EventData* data, bool isFinal)
{
    // The report lives on the stack, so its address is good only while the listeners are being
    // called. Its value comes from the model, so a value the model adjusted is reported as
    // adjusted.
    ValueEditEventData report;
    report.uiaEvent = eventID;
    report.eventData = data;
    report.value = m_model.getValue();
    report.isFinal = isFinal;
    notifyListeners(eCtlValueChanged, &report, false);
}

// The text parameter works both ways: it goes in as the current text, which the model gets along
// with the value, and comes out as the new one. The caller's array must hold kTextSize characters;
// a longer result is cut to kTextSize - 1 and the terminator follows.
void ValueEditControl::convertValueToString(char* text, Value value)
{
    const std::string made = m_model.convertValueToString(value, text);
    const size_t length = std::min(made.size(), DETAIL::ValueEditModel::kTextSize - 1);
    std::memcpy(text, made.data(), length);
    text[length] = '\0';
}

// Rebuilds the shown text from the model's value. When the item reports no change, the buffer is
// left alone too, so its cursor and selection are not disturbed.
void ValueEditControl::refreshText(bool repaintChange)
{
    char text[DETAIL::ValueEditModel::kTextSize];
    std::snprintf(text, sizeof text, "%s", getText().c_str());
    convertValueToString(text, m_model.getValue());
    if (!m_item.setText(text))
        return;
    m_buffer.setText(getText());
    if (repaintChange)
        repaint();
}

// Text that parses becomes a final, notified value. Text that does not is replaced by the text of
// the value still in the model, without any notification, and false is returned.
bool ValueEditControl::trySetValue(const std::string& text, uint32_t eventID, UIA::EventData* data)
{
    Value parsed;
    if (m_model.parseText(text, parsed)) {
        setValue(parsed, true, eventID, data, true);
        return true;
    }
    refreshText(false);
    return false;
}

void ValueEditControl::setValueMin(Value value)
{
    m_model.setValueMin(value);
    reapplyValue();
}

void ValueEditControl::setValueMax(Value value)
{
    m_model.setValueMax(value);
    reapplyValue();
}

void ValueEditControl::setValueMode(eValueMode mode)
{
    m_model.setValueMode(mode);
    reapplyValue();
}

void ValueEditControl::setValueFormat(const std::string& format)
{
    m_model.setValueFormat(format);
    reapplyValue();
}

void ValueEditControl::setNoteModeAdditionalValueStrings(const std::vector<std::string>& texts)
{
    m_model.setNoteModeAdditionalValueStrings(texts);
    reapplyValue();
}

void ValueEditControl::setShowInvalidValue(bool on)
{
    m_model.setShowInvalidValue(on);
    reapplyValue();
    repaint();
}

void ValueEditControl::setHideZeroValue(bool on)
{
    m_model.setHideZeroValue(on);
    reapplyValue();
}

void ValueEditControl::setHasDisabledState(bool on) { DETAIL::editSetHasDisabledState(*this, m_bHasDisabledState, on); }

void ValueEditControl::setEnable(bool enable) { DETAIL::editSetEnable(*this, m_bHasDisabledState, enable); }

// ---- Editing ----

void ValueEditControl::onPanelChanged()
{
    // The buffer is filled again from the item, and the selection is dropped because its positions
    // belonged to the earlier buffer text.
    m_buffer.setText(getText());
    fitToPanel();
    m_buffer.resetSelection();
    repaint();
}

// Copies an edit from the buffer to the item, which is what getText and the drawing use. The
// model's value stays as it was and no listener is told until endEditMode parses the text.
void ValueEditControl::takeBufferText()
{
    m_item.setText(m_buffer.getText());
    repaint();
}

// Sets up a text edit without calling startEdit. The callers do that afterwards, since each passes
// its own event. The saved text is what cancelEditMode puts back.
void ValueEditControl::enterTextEditing()
{
    m_buffer.selectAll();
    m_strSavedText = getText();
    m_eState = eEditing;
    setKeyFocus();
}

bool ValueEditControl::startEditMode(const GP::Point& point)
{
    // A point outside the control is refused. One inside during an edit succeeds without starting
    // a second edit or replacing the saved text.
    if (!getPosition().contains(point.x, point.y))
        return false;
    if (m_eState == eEditing)
        return true;
    enterTextEditing();
    startEdit(0, nullptr);
    repaint();
    return true;
}

void ValueEditControl::beginEditMode(uint32_t eventID, UIA::EventData* data)
{
    m_strSavedText = getText();
    // startEdit is skipped when an edit is already open, so that one endEdit still closes it.
    if (m_eState != eEditing)
        startEdit(eventID, data);
    m_eState = eEditing;
    setKeyFocus();
}

void ValueEditControl::endEditMode(uint32_t eventID, UIA::EventData* data)
{
    // The text is parsed first, while the item still holds what was typed. The state is idle
    // before the key focus is let go, so an onReleaseKeyFocus call caused by that finds nothing
    // left to end. endEdit comes last, after the value has been reported, and is called for
    // rejected text as well.
    trySetValue(getText(), eventID, data);
    m_eState = eIdle;
    m_buffer.setCursor(0);
    m_buffer.setFirstVisible(0);
    releaseKeyFocus();
    m_buffer.resetSelection();
    repaint();
    endEdit(eventID, data);
}

void ValueEditControl::cancelEditMode(uint32_t eventID, UIA::EventData* data)
{
    // Remembered before the state is cleared, so that cancelling an idle field does not send an
    // endEdit.
    const bool wasActive = m_eState != eIdle;
    // Putting the text back is enough to undo the typing, because the model's value was not
    // touched by it.
    m_item.setText(m_strSavedText);
    m_buffer.setText(m_strSavedText);
    m_eState = eIdle;
    m_buffer.setCursor(-1);
    m_buffer.setFirstVisible(0);
    m_buffer.resetSelection();
    releaseKeyFocus();
    repaint();
    if (wasActive)
        endEdit(eventID, data);
}

void ValueEditControl::onCopy() { DETAIL::editCopy(m_buffer); }

void ValueEditControl::onCut()
{
    if (m_eState == eEditing && DETAIL::editCut(m_buffer))
        takeBufferText();
}

void ValueEditControl::onPaste()
{
    if (m_eState == eEditing && DETAIL::editPaste(m_buffer))
        takeBufferText();
}

void ValueEditControl::setCursorPosFromPixel(int x)
{
    const std::string& text = getText();
    const int32_t size = int32_t(text.size());
    const int32_t first = std::min(m_buffer.getFirstVisible(), size);
    // From here x counts from the left edge of the text area.
    x -= getPosition().x1 + getTextBorderLeft();
    // Centred text that is not scrolled starts half the spare width further in, just as
    // drawEditing places it: with an area of 100 and a text of 40 pixels, 30 is taken off x. Both
    // places must use the same rule, or clicks would miss the drawn characters.
    if (getHorzAlignment() == eAlignCenter && first == 0) {
        const int32_t area = getPosition().getWidth() - getTextBorderLeft() - getTextBorderRight();
        x -= (area - DETAIL::editTextWidth(getEditFont(), text.c_str(), size)) / 2;
    }
    int32_t cursor = first + DETAIL::editNearestBoundary(getEditFont(), text.c_str() + first, size - first, x);
    // Left of a scrolled text the cursor goes one character before the first visible one, so
    // dragging a selection past the left edge scrolls back. With first at 5 and the nearest
    // boundary also at 5, the cursor becomes 4.
    if (x < 0 && first > 0 && cursor > 0)
        --cursor;
    m_buffer.setCursor(cursor);
}

// ---- Life and events ----

void ValueEditControl::onInit(Form* form)
{
    TextPanelControl::onInit(form);
    m_caret.start(*this);
}

void ValueEditControl::onDestroy()
{
    // The caret is stopped before the base class tears down, the reverse of the order in onInit.
    m_caret.stop(*this);
    TextPanelControl::onDestroy();
}

void ValueEditControl::onReleaseKeyFocus()
{
    // Losing the key focus accepts the text as Return does. Idle and dragging fields have no text
    // edit to finish.
    if (m_eState == eEditing || m_eState == eSelecting)
        endEditMode(0, nullptr);
}

bool ValueEditControl::onEvent(uint32_t event, UIA::EventData* data)
{
    if (event == eTkCaptureLost) {
        // A drag that loses the mouse ends as a release would; otherwise
        // the field stayed dragging with no button held.
        if (m_eState == eDragging)
            endDrag(0, nullptr);
        releaseMouseCapture();
        return true;
    }
    // The base class sees the event first, and its answer counts when the handlers below decline a
    // mouse or key event. Lost capture is dealt with above and does not get here.
    const bool base = Control::onEvent(event, data);
    if (event == UIA::eEvtTimer) {
        if (m_eState != eIdle) {
            m_caret.blink();
            repaint();
        }
        return true;
    }
    if (event >= UIA::eEvtMouseButton && event < 1100)
        return onMouseEvent(event, data) || base;
    if (event >= UIA::eEvtKeyDown && event < 1200)
        return onKeyEvent(event, data) || base;
    return base;
}

void ValueEditControl::endDrag(uint32_t eventID, UIA::EventData* data)
{
    // The last value is reported as final while the edit is still open. endEdit then closes the
    // edit that the press opened in onMouseButton.
    notifyListenersValueChanged(eventID, data, true);
    releaseMouseCapture();
    m_eState = eIdle;
    endEdit(eventID, data);
}

bool ValueEditControl::onMouseEvent(uint32_t event, UIA::EventData* data)
{
    if (!data)
        return false;
    if (event == UIA::eEvtMouseButton)
        return onMouseButton(*static_cast<UIA::MouseButtonEventData*>(data));
    if (event != UIA::eEvtMouseMove)
        return false;
    const auto* mouse = static_cast<UIA::MouseMoveEventData*>(data);
    if (m_eState == eDragging) {
        const bool shift = mouse->modifiers & UIA::eModShift;
        if (shift != m_bFineDrag) {
            // Continue from here at the new rate, without a jump.
            m_dragStart = {mouse->x, mouse->y};
            m_dragStartValue = m_model.getValue();
            m_bFineDrag = shift;
        }
        // Each move is worked out from the start point and start value and not from the previous
        // move, so the whole distance counts. These reports are not final; endDrag sends the final
        // one.
        setValue(m_model.dragValue(m_dragStartValue, mouse->y - m_dragStart.y, m_bFineDrag), true,
                 UIA::eEvtMouseMove, data, false);
        return true;
    }
    if (m_eState == eSelecting) {
        const int32_t old = m_buffer.getCursor();
        // The cursor move is enclosed by beginSelection and endSelection so that the buffer
        // extends the selection along with it.
        m_buffer.beginSelection(true);
        setCursorPosFromPixel(mouse->x);
        m_buffer.endSelection(true);
        if (m_buffer.getCursor() != old)
            repaint();
        return true;
    }
    return false;
}

// Runs the state machine for buttons. A slider field drags on a press and opens its text on a
// double-click; a field with text entry alone goes through selecting to editing; one with neither
// resets to zero on a double-click.
bool ValueEditControl::onMouseButton(UIA::MouseButtonEventData& mouse)
{
    const bool left = mouse.button == 1;
    const bool press = mouse.action == 1, release = mouse.action == 2, doubleClick = mouse.action == 3;
    switch (m_eState) {
    case eIdle:
        if (getSliderMode() != eSliderModeNone) {
            if (left && doubleClick && m_bTextEntry) {
                enterTextEditing();
                startEdit(UIA::eEvtMouseButton, &mouse);
                repaint();
            } else if (press) {
                // Start point, start value and rate are fixed here for dragValue. The rate begins
                // as normal even with shift held; the first move then notices the difference and
                // restarts the drag at the fine rate.
                m_eState = eDragging;
                setMouseCapture();
                m_bFineDrag = false;
                m_dragStart = {mouse.x, mouse.y};
                m_dragStartValue = m_model.getValue();
                startEdit(UIA::eEvtMouseButton, &mouse);
            }
        } else if (m_bTextEntry) {
            if (press) {
                // No edit is opened yet. That waits for the release or double-click in the
                // selecting state, which also saves the text and takes the key focus.
                m_eState = eSelecting;
                setCursorPosFromPixel(mouse.x);
                m_buffer.resetSelection();
                setMouseCapture();
                repaint();
            }
        } else if (left && doubleClick) {
            resetToZero(mouse);
        }
        return true;
    case eEditing:
        if (left && doubleClick) {
            m_buffer.selectAll();
            repaint();
        } else if (left && press) {
            m_eState = eSelecting;
            setCursorPosFromPixel(mouse.x);
            m_buffer.resetSelection();
            setMouseCapture();
            repaint();
        }
        return true;
    case eSelecting:
        if (left && (doubleClick || release)) {
            if (release)
                m_buffer.endSelection(true);
            else
                m_buffer.selectAll();
            releaseMouseCapture();
            // Selecting is entered from idle or from a running edit, and the edit count tells
            // which. Only the first case saves the text and calls startEdit; in the second, Escape
            // must still go back to the text from before the whole edit.
            const bool opening = getEditCount() == 0;
            if (opening)
                m_strSavedText = getText();
            m_eState = eEditing;
            setKeyFocus();
            if (opening)
                startEdit(UIA::eEvtMouseButton, &mouse);
            repaint();
        }
        return true;
    case eDragging:
        if (release)
            endDrag(UIA::eEvtMouseButton, &mouse);
        return true;
    }
    return true;
}

void ValueEditControl::resetToZero(UIA::MouseButtonEventData& mouse)
{
    const eValueMode mode = getValueMode();
    if (mode != eValueModeFloat && mode != eValueModeInt && mode != eValueModeDouble)
        return;
    // Zero must lie strictly inside the range and differ from the value. A range of -12 to 12 with
    // value 3 goes to 0, while a range of 0 to 100 is left alone.
    if (getValueMin().getDouble() < 0.0 && getValueMax().getDouble() > 0.0 && getValue().getDouble() != 0.0) {
        // Zero is built in the type of the current mode.
        const Value zero = mode == eValueModeInt ? Value(0, eValueModeInt) : mode == eValueModeDouble ? Value(0.0) : Value(0.0f);
        setValue(zero, true, UIA::eEvtMouseButton, &mouse, true);
    }
}

bool ValueEditControl::onKeyEvent(uint32_t event, UIA::EventData* data)
{
    if (!data)
        return false;
    if (event == UIA::eEvtKeyDown) {
        const auto& key = *static_cast<UIA::KeyDownEventData*>(data);
        // Idle and dragging fields treat keys as steps, editing and selecting ones as text
        // editing.
        return m_eState == eIdle || m_eState == eDragging ? onStepKey(key) : onEditKey(key);
    }
    if (event != UIA::eEvtChar || m_eState != eEditing)
        return false;
    const uint8_t c = uint8_t(static_cast<UIA::CharEventData*>(data)->character);
    // Characters outside 0x20 to 0x7F are claimed but not inserted. Return, for example, also
    // arrives as a character, and its work is done in onEditKey.
    if (c < 0x20 || c > 0x7F)
        return true;
    m_buffer.insert(std::string(1, char(c)));
    takeBufferText();
    return true;
}

bool ValueEditControl::onStepKey(const UIA::KeyDownEventData& key)
{
    float x = 0.0f;
    if (!m_bKeyboardStepping || !isSelected() || !m_model.stepByKey(key.key & kVeKeyCodeMask, x))
        return false;
    // A step that leads to the same value is claimed without a report, so listeners are not told
    // of a change that did not happen.
    if (x != getValue().getFloat())
        setValue(Value(x), true, UIA::eEvtKeyDown, const_cast<UIA::KeyDownEventData*>(&key), true);
    return true;
}

bool ValueEditControl::onEditKey(const UIA::KeyDownEventData& key)
{
    const uint32_t code = key.key & kVeKeyCodeMask;
    auto* data = const_cast<UIA::KeyDownEventData*>(&key);
    // Clipboard keys are tested before the others, so with the command modifier they do not reach
    // the buffer's own key handling.
    if ((key.key & UIA::eModCommand) && m_eState == eEditing && (code == eVeKeyV || code == eVeKeyX || code == eVeKeyC)) {
        if (code == eVeKeyV)
            onPaste();
        else if (code == eVeKeyX)
            onCut();
        else
            onCopy();
        return true;
    }
    switch (code) {
    case eVeKeyEscape:
        cancelEditMode(UIA::eEvtKeyDown, data);
        return true;
    case eVeKeyTab:
    case eVeKeyReturn:
    case eVeKeyEnter:
        endEditMode(UIA::eEvtKeyDown, data);
        return true;
    default:
        break;
    }
    // The buffer also accepts keys that merely move the cursor or selection. Comparing the text
    // shows whether the item needs it; the repaint is due in both cases.
    const std::string before = m_buffer.getText();
    if (!m_buffer.onKey(code, key.key & UIA::eModShift))
        return false;
    if (m_buffer.getText() != before)
        takeBufferText();
    repaint();
    return true;
}

// ---- Drawing ----

void ValueEditControl::onDraw(UIA::Picture& picture)
{
    const GP::Rect& rect = getPosition();
    if (m_eState == eIdle || m_eState == eDragging) {
        const UIA::Picture* panel = getPicture();
        const uint32_t frames = panel ? panel->getNumAnimations() : 0;
        // The panel picture's last frame serves as the disabled look: with 3 frames, frame 2. A
        // single frame stays the normal one, and without a picture the count is 0, so frames - 1
        // cannot wrap around.
        const bool disabledLook = m_bHasDisabledState && !isEnabled() && frames > 1;
        drawPanel(picture, disabledLook ? frames - 1 : 0);
        return;
    }
    m_item.draw(picture, rect, 0, rect);
    if (const DETAIL::EditFont* font = getEditFont())
        drawEditing(picture, *font);
}

void ValueEditControl::drawEditing(UIA::Picture& picture, const DETAIL::EditFont& font)
{
    const GP::Rect& rect = getPosition();
    const std::string& text = getText();
    const int32_t size = int32_t(text.size());
    const int32_t x0 = rect.x1 + getTextBorderLeft();
    const int32_t y0 = rect.y1 + getTextBorderTop();
    const int32_t w = rect.getWidth() - getTextBorderLeft() - getTextBorderRight();
    const int32_t h = rect.getHeight() - getTextBorderTop() - getTextBorderBottom();
    // This may scroll the buffer, so the first visible character must be fetched afterwards.
    DETAIL::editKeepCursorVisible(&font, m_buffer, text, w);
    const int32_t first = std::min(m_buffer.getFirstVisible(), size);
    int32_t x = x0;
    if (getHorzAlignment() == eAlignCenter && first == 0)
        x += (w - font.getTextWidth(text.c_str(), size)) / 2;
    const int32_t y = getVertAlignment() == eAlignCenter ? y0 + (h - font.getCharHeight()) / 2 : y0;
    // The width and height passed are what remains from x and y to the area's far edges: in a 100
    // pixel area with the text centred at offset 30, 70 are left.
    DETAIL::editDrawSpan(picture, font, m_buffer, text, first, size - first, x, y, x0 + w - x, y0 + h - y, rect.x2);
    const int32_t cursor = m_buffer.getCursor();
    // A cursor before the first visible character is not drawn, and one past the end is placed at
    // the end.
    if (m_caret.isShown() && cursor >= first)
        font.drawCursor(picture, x + font.getTextWidth(text.c_str() + first, std::min(cursor, size) - first), y);
}

// ---- Record ----

void ValueEditControl::readOptions(GP::Stream& stream)
{
    // The order is part of the record format and must match writeOptions. Every version from 2 on
    // uses this block.
    m_bTextEntry = stream.readBoolean();
    m_model.setHideZeroValue(stream.readBoolean());
    m_model.setSliderMode(eSliderMode(stream.readS32()));
    m_model.setSensitivity(stream.readF32());
    m_bKeyboardStepping = stream.readBoolean();
}

void ValueEditControl::writeOptions(GP::Stream& stream) const
{
    stream.writeBoolean(m_bTextEntry);
    stream.writeBoolean(m_model.getHideZeroValue());
    stream.writeS32(m_model.getSliderMode());
    stream.writeF32(m_model.getSensitivity());
    stream.writeBoolean(m_bKeyboardStepping);
}

bool ValueEditControl::read(GP::Stream& stream)
{
    if (!Control::read(stream))
        return false;
    const uint32_t version = stream.readU32();
    if (!stream.isOk() || version == 0 || !DETAIL::isKnownRecordVersion(version, kRecordVersion, "ValueEdit control"))
        return false;
    if (!m_item.read(stream))
        return false;
    // Version 1 ends after the item, so these defaults stand for it: float mode and the model's
    // present range and format. Version 2 has no mode either and stays float.
    eValueMode mode = eValueModeFloat;
    Value min = m_model.getValueMin(), max = m_model.getValueMax();
    std::string format = m_model.getValueFormat();
    if (version == 2 || version == 3) {
        min = Value(stream.readF32());
        max = Value(stream.readF32());
        format = stream.readString();
        readOptions(stream);
        if (version == 3)
            mode = eValueMode(stream.readU32());
    } else if (version >= 4) {
        // From version 4 the mode precedes the range, because it decides the width of the two
        // numbers.
        readOptions(stream);
        mode = eValueMode(stream.readU32());
        readValueRange(stream, mode, min, max);
        format = stream.readString();
        if (version >= 5)
            m_bHasDisabledState = stream.readS8() != 0;
    }
    // A stream that ran short stops here, before mode, range and format are handed to the model.
    if (!stream.isOk())
        return false;
    // The mode as read, without converting the range; the format is still
    // made to fit the mode.
    m_model.setFromRecord(mode, min, max, format);
    m_buffer.setText(getText());
    fitToPanel();
    return stream.isOk();
}

bool ValueEditControl::write(GP::Stream& stream)
{
    if (!Control::write(stream))
        return false;
    const Lib::eWriteVersion asked = Lib::getWriteVersion();
    const bool old = asked == Lib::eWriteVersion3000000 || asked == Lib::eWriteVersion3000004;
    // The two old write versions get record version 3, which has no disabled-state flag. Each
    // branch below must keep the field order that read expects for its number.
    stream.writeU32(old ? 3 : kRecordVersion);
    m_item.write(stream);
    if (old) {
        // Version 3 stores the range as floats whatever the mode, and the mode comes last.
        stream.writeF32(getValueMin().getFloat());
        stream.writeF32(getValueMax().getFloat());
        stream.writeString(getValueFormat());
        writeOptions(stream);
        stream.writeU32(getValueMode());
    } else {
        writeOptions(stream);
        stream.writeU32(getValueMode());
        writeValueRange(stream, getValueMode(), getValueMin(), getValueMax());
        stream.writeString(getValueFormat());
        stream.writeS8(m_bHasDisabledState);
    }
    return stream.isOk();
}

} // namespace QZ::XGL
