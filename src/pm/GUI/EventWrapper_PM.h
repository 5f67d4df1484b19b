// Turns the window layer's numbered events into typed handler calls for the
// preset browser's cell views: mouse presses, releases, double clicks, drags
// with the left or right button, keys, characters, the wheel, timer ticks
// and the five drag-and-drop events. Every handler answers whether it
// handled the event; the defaults handle nothing. The owner supplies the
// mouse capture, its selection (key focus) and its rectangle.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Events/EventData_UIA.h"

#include <cstdint>

namespace QZ::PM::GUI {

class EventWrapper {
public:
    static constexpr uint32_t kLeftButton = 1;
    static constexpr uint32_t kRightButton = 2;

    virtual ~EventWrapper() = default;

    virtual bool onDragDropRequest(QZ::UIA::DragDropRequestEventData*) { return false; }
    virtual bool onDragDropReceive(QZ::UIA::DragDropReceiveEventData*) { return false; }
    virtual bool onDragDropGetData(QZ::UIA::DragDropGetDataEventData*) { return false; }
    virtual bool onDragDropLeaved(QZ::UIA::DragDropLeavedEventData*) { return false; }
    virtual bool onDragDropFinished(QZ::UIA::DragDropFinishedEventData*) { return false; }
    virtual bool onMouseLDown(const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseRDown(const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseLUp(const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseRUp(const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseLDblClick(const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseMove(const QZ::GP::Point&, const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseLDrag(const QZ::GP::Point&, const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onMouseRDrag(const QZ::GP::Point&, const QZ::GP::Point&, unsigned long) { return false; }
    virtual bool onKeyDown(unsigned long) { return false; }
    virtual bool onKeyUp(unsigned long) { return false; }
    virtual bool onKeyChar(char) { return false; }
    virtual bool onMouseWheel(int) { return false; }
    virtual bool onTimer(int) { return false; }
    virtual bool releaseMouseCapture() = 0;
    virtual void setMouseCapture() = 0;
    virtual bool hasMouseCapture() const = 0;
    virtual bool getSelected() const = 0;
    virtual QZ::GP::Rect getControlPosition() const = 0;

    // The mouse buttons (bit 0 left, bit 1 right) OR the modifier keys held
    // now: the window system's state, the buttons this wrapper saw pressed
    // and the modifiers of the event being handled.
    unsigned long getMouseButtonsAndModifiers() const;
    const QZ::GP::Point& getLastMousePosition() const { return m_aLastMousePos; }
    void setLastMousePosition(const QZ::GP::Point& p) { m_aLastMousePos = p; }

protected:
    bool distributeEvent(uint32_t event, QZ::UIA::EventData* data);

private:
    bool distributeButton(const QZ::UIA::MouseButtonEventData& mouse, unsigned long flags);
    bool distributeMove(const QZ::GP::Point& point, unsigned long flags);

    QZ::GP::Point m_aLastMousePos;
    uint32_t m_bKeyDownHandled = 0;
    uint32_t m_uButtonsDown = 0;
    uint32_t m_uEventModifiers = 0;
};

} // namespace QZ::PM::GUI
