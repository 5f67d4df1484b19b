/*
 * Sorts window events into the virtual handlers. onEvent offers a wheel step to the form, lets the
 * toolkit base see the event, refreshes the modifier word and passes what the base declined to
 * dispatch. onButton and onMove share the last position, the modifier word and the held flag,
 * which together decide whether a move counts as a drag. An accepted press takes the capture, and
 * a release must find it to reach a handler.
 */
#include "src/gui/EasyScrollableForm_GUI.h"

#include "uia/src/Events/Application_UIA.h"
#include "xgl/src/Controls/ControlEventData_XGL.h"

namespace QZ::VANE::GUI {

namespace {

constexpr uint32_t kPressed = 1;
constexpr uint32_t kReleased = 2;
constexpr uint32_t kDoubleClick = 3;

bool isRelease(uint32_t event, const UIA::EventData* data)
{
    return event == UIA::eEvtMouseButton && data != nullptr &&
           static_cast<const UIA::MouseButtonEventData*>(data)->action == kReleased;
}

} // namespace

// Builds the word from the state at the time of the call, not from an event: left button with
// Command gives 1 | 4 = 5.
unsigned long EasyScrollableForm::getMouseButtonsAndModifiers()
{
    const uint32_t buttons = UIA::Application::getSyncMouseButtons();
    unsigned long word = 0;
    if (buttons & 1)
        word |= kLeftButton;
    if (buttons & 2)
        word |= kRightButton;
    if (UIA::Application::getSyncModifierKeys() & UIA::eModCommand)
        word |= kCommand;
    return word;
}

bool EasyScrollableForm::init()
{
    const bool ok = ScrollableForm::init();
    setVisibleSize(getVisibleSize());
    return ok;
}

void EasyScrollableForm::shutDown()
{
    m_lastMouseModifiers = 0;
    m_lastMousePosition = GP::Point();
}

bool EasyScrollableForm::onEvent(uint32_t event, UIA::EventData* data)
{
    // m_bButtonHeld may stay set here, but onMove also asks for the capture, so later moves are
    // not taken for a drag.
    if (event == XGL::eTkCaptureLost) {
        releaseMouseCapture();
        return true;
    }
    // The toolkit's pane takes every wheel event, so the form's own wheel
    // handler is asked first; the pane scrolls when it declines.
    if (event == UIA::eEvtMouseWheel && data != nullptr &&
        onMouseWheel(static_cast<UIA::MouseWheelEventData*>(data)->delta * kWheelStep))
        return true;
    const bool base = ScrollableForm::onEvent(event, data);
    // The buttons and modifiers are asked of the window system (a round
    // trip to the X server) only for the events that use them: every panel
    // gets the timer tick 25 times a second.
    if (event != UIA::eEvtTimer)
        m_lastMouseModifiers = getMouseButtonsAndModifiers();
    // The tick reaches onTimer when the base reports it handled; a declined tick falls into
    // dispatch's default and returns false.
    bool result = true;
    if (base)
        result = event == UIA::eEvtTimer ? onTimer(0) : true;
    else
        result = dispatch(event, data);
    // If the base took the release, onButton never ran, so the capture is given back here.
    if (hasMouseCapture() && isRelease(event, data))
        releaseMouseCapture();
    return result;
}

bool EasyScrollableForm::dispatch(uint32_t event, UIA::EventData* data)
{
    switch (event) {
    case UIA::eEvtMouseButton:
        return onButton(*static_cast<UIA::MouseButtonEventData*>(data));
    case UIA::eEvtMouseMove: {
        const auto* move = static_cast<const UIA::MouseEventData*>(data);
        return onMove(GP::Point(move->x, move->y));
    }
    case UIA::eEvtKeyDown:
        // Handlers get the low 16 bits of the key: 0x10041 arrives as 0x0041.
        return onKeyDown(static_cast<UIA::KeyEventData*>(data)->key & 0xFFFF);
    case UIA::eEvtKeyUp:
        return onKeyUp(static_cast<UIA::KeyEventData*>(data)->key & 0xFFFF);
    case UIA::eEvtChar:
        return onKeyChar(static_cast<UIA::CharEventData*>(data)->character);
    case UIA::eEvtDragOver:
        return onDragDropRequest(static_cast<UIA::DragDropRequestEventData*>(data));
    case UIA::eEvtDrop:
        return onDragDropReceive(static_cast<UIA::DragDropReceiveEventData*>(data));
    case UIA::eEvtDragGetData:
        return onDragDropGetData(static_cast<UIA::DragDropGetDataEventData*>(data));
    case UIA::eEvtDragLeft:
        return onDragDropLeaved(static_cast<UIA::DragDropLeavedEventData*>(data));
    case UIA::eEvtDragFinished: {
        // The finished handler runs before the release, which then re-enters onEvent and so passes
        // through the base and onButton like a real one.
        const bool result = onDragDropFinished(static_cast<UIA::DragDropFinishedEventData*>(data));
        // The drag process swallowed the left release: deliver it now.
        UIA::MouseButtonEventData release;
        release.x = m_lastMousePosition.x;
        release.y = m_lastMousePosition.y;
        release.button = 1;
        release.action = kReleased;
        onEvent(UIA::eEvtMouseButton, &release);
        return result;
    }
    default:
        return false;
    }
}

bool EasyScrollableForm::onButton(const UIA::MouseButtonEventData& button)
{
    const GP::Point point(button.x, button.y);
    bool result = false;
    const bool left = button.button == 1;
    const bool right = button.button == 2;
    if ((left || right) && button.action == kPressed) {
        // The button's own bit is set here whatever the window system reported, so the handler
        // sees it: a left press with Command gives 4 | 1 = 5. The release below clears its bit in
        // the same way.
        m_lastMouseModifiers |= left ? kLeftButton : kRightButton;
        result = left ? onMouseLDown(point, m_lastMouseModifiers) : onMouseRDown(point, m_lastMouseModifiers);
        // Set even for a refused press; without the capture its moves still go to onMouseMove.
        m_bButtonHeld = true;
        if (result)
            setMouseCapture();
    } else if ((left || right) && button.action == kReleased) {
        if (hasMouseCapture()) {
            m_lastMouseModifiers &= ~(left ? kLeftButton : kRightButton);
            result = left ? onMouseLUp(point, m_lastMouseModifiers) : onMouseRUp(point, m_lastMouseModifiers);
            m_bButtonHeld = false;
            releaseMouseCapture();
        }
    } else if (left && button.action == kDoubleClick) {
        result = onMouseLDblClick(point, m_lastMouseModifiers);
        m_bButtonHeld = false;
    }
    // Updated after the handlers, so during one getLastMousePosition still gives the previous
    // point.
    m_lastMousePosition = point;
    return result;
}

bool EasyScrollableForm::onMove(const GP::Point& point)
{
    const bool dragging = m_bButtonHeld && hasMouseCapture();
    bool result = false;
    // With both buttons down the left drag wins. With neither bit set, even a captured move goes
    // to onMouseMove.
    if (dragging && (m_lastMouseModifiers & kLeftButton))
        result = onMouseLDrag(m_lastMousePosition, point, m_lastMouseModifiers);
    else if (dragging && (m_lastMouseModifiers & kRightButton))
        result = onMouseRDrag(m_lastMousePosition, point, m_lastMouseModifiers);
    else
        result = onMouseMove(m_lastMousePosition, point, m_lastMouseModifiers);
    m_lastMousePosition = point;
    return result;
}

} // namespace QZ::VANE::GUI
