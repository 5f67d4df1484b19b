/*
 * Turns the raw events of the application into calls of the mouse, key, timer and drag handlers.
 * distributeEvent first builds one set of button and modifier flags, then passes button events to
 * distributeButton and moves to distributeMove. A press takes the mouse capture, and moves with a
 * button held count as drags only while it lasts. The last mouse position, the buttons held and
 * the key-down result are kept from one event to the next, so events must arrive in their real
 * order.
 */
#include "src/pm/GUI/EventWrapper_PM.h"

#include "uia/src/Events/Application_UIA.h"

namespace QZ::PM::GUI {

namespace {
constexpr uint32_t kWrapperPress = 1;
constexpr uint32_t kWrapperRelease = 2;
constexpr uint32_t kWrapperDoubleClick = 3;
} // namespace

unsigned long EventWrapper::getMouseButtonsAndModifiers() const
{
    // The buttons recorded from press events and the modifiers of the current event are merged
    // with the synchronous state, so a button or key counts as down if either source reports it.
    return QZ::UIA::Application::getSyncMouseButtons() | m_uButtonsDown |
           QZ::UIA::Application::getSyncModifierKeys() | m_uEventModifiers;
}

bool EventWrapper::distributeButton(const QZ::UIA::MouseButtonEventData& mouse, unsigned long flags)
{
    const QZ::GP::Point point(mouse.x, mouse.y);
    const bool left = mouse.button == kLeftButton;
    if (!left && mouse.button != kRightButton)
        return false;
    // A left double click is reported without taking the capture or recording the button; a right
    // one matches no action below and returns false.
    if (left && mouse.action == kWrapperDoubleClick)
        return onMouseLDblClick(point, flags);
    if (mouse.action == kWrapperPress) {
        m_uButtonsDown |= mouse.button;
        setMouseCapture();
        return left ? onMouseLDown(point, flags | mouse.button) : onMouseRDown(point, flags | mouse.button);
    }
    if (mouse.action != kWrapperRelease)
        return false;
    // The button is forgotten even when the capture is gone and the release goes unreported. The
    // flags were built earlier, so the up handler can still see this button in them.
    m_uButtonsDown &= ~mouse.button;
    if (!hasMouseCapture())
        return false;
    const bool handled = left ? onMouseLUp(point, flags) : onMouseRUp(point, flags);
    // The capture is released after the handler, which can therefore still test for it.
    releaseMouseCapture();
    return handled;
}

bool EventWrapper::distributeMove(const QZ::GP::Point& point, unsigned long flags)
{
    // The left button wins when both are held. Without the capture a move with a button down is
    // dropped and does not become a plain move.
    if (flags & kLeftButton)
        return hasMouseCapture() && onMouseLDrag(m_aLastMousePos, point, flags);
    if (flags & kRightButton)
        return hasMouseCapture() && onMouseRDrag(m_aLastMousePos, point, flags);
    return onMouseMove(m_aLastMousePos, point, flags);
}

bool EventWrapper::distributeEvent(uint32_t event, QZ::UIA::EventData* data)
{
    using namespace QZ::UIA;
    // Cleared for each event, so modifiers carried by one event do not leak into the next.
    m_uEventModifiers = 0;
    // The range test relies on the ids from eEvtMouseButton to eEvtMouseWheel all carrying
    // MouseEventData.
    if (data != nullptr && event >= eEvtMouseButton && event <= eEvtMouseWheel)
        m_uEventModifiers = static_cast<MouseEventData*>(data)->modifiers & eModAll;
    else if (data != nullptr && (event == eEvtKeyDown || event == eEvtKeyUp))
        m_uEventModifiers = static_cast<KeyEventData*>(data)->key & eModAll;
    const unsigned long flags = getMouseButtonsAndModifiers();
    bool handled = false;
    switch (event) {
    case eEvtTimer:
        return onTimer(0);
    case eEvtMouseButton: {
        auto* mouse = static_cast<MouseButtonEventData*>(data);
        handled = mouse != nullptr && distributeButton(*mouse, flags);
        if (mouse != nullptr)
            m_aLastMousePos = QZ::GP::Point(mouse->x, mouse->y);
        return handled;
    }
    case eEvtMouseMove: {
        auto* mouse = static_cast<MouseMoveEventData*>(data);
        if (mouse == nullptr)
            return false;
        const QZ::GP::Point point(mouse->x, mouse->y);
        handled = distributeMove(point, flags);
        // Stored after the handler, which needs the old position as its start: after a press at
        // (10, 10), a move to (14, 12) drags from (10, 10), and the next move starts at (14, 12).
        m_aLastMousePos = point;
        return handled;
    }
    case eEvtMouseWheel:
        return data != nullptr && getSelected() && onMouseWheel(static_cast<MouseWheelEventData*>(data)->delta);
    case eEvtKeyDown:
        if (data == nullptr || !getSelected())
            return false;
        // A handled key down is remembered: the character and the key up that follow count as
        // handled without reaching onKeyChar or onKeyUp, and the key up clears the mark.
        m_bKeyDownHandled = onKeyDown(static_cast<KeyEventData*>(data)->key) ? 1 : 0;
        return m_bKeyDownHandled != 0;
    case eEvtKeyUp: {
        if (data == nullptr || !getSelected())
            return false;
        handled = m_bKeyDownHandled != 0 || onKeyUp(static_cast<KeyEventData*>(data)->key);
        m_bKeyDownHandled = 0;
        return handled;
    }
    case eEvtChar:
        if (data == nullptr || !getSelected())
            return false;
        return m_bKeyDownHandled != 0 || onKeyChar(static_cast<CharEventData*>(data)->character);
    case eEvtDragOver:
        return onDragDropRequest(static_cast<DragDropRequestEventData*>(data));
    case eEvtDrop:
        return onDragDropReceive(static_cast<DragDropReceiveEventData*>(data));
    case eEvtDragGetData:
        return onDragDropGetData(static_cast<DragDropGetDataEventData*>(data));
    case eEvtDragLeft:
        return onDragDropLeaved(static_cast<DragDropLeavedEventData*>(data));
    case eEvtDragFinished:
        handled = onDragDropFinished(static_cast<DragDropFinishedEventData*>(data));
        // After a drag no button counts as held and the capture is given back, so a press recorded
        // before the drag does not turn later moves into drags.
        m_uButtonsDown = 0;
        releaseMouseCapture();
        return handled;
    default:
        return false;
    }
}

} // namespace QZ::PM::GUI
