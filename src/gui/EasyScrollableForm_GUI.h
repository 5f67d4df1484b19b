// The base form of the product's scrollable views and component panels: the
// toolkit's scrollable form with the window events turned into handlers of
// one shape (a point, the previous point where it matters, and a word of
// button and modifier bits). It keeps the last mouse position and button
// state, takes the mouse capture for a press a handler accepted and gives
// it back on the release, and repairs the left release a finished drag and
// drop swallowed. Main thread only.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Events/EventData_UIA.h"
#include "xgl/src/Forms/ScrollableForm_XGL.h"

#include <cstdint>

namespace QZ::VANE::GUI {

class EasyScrollableForm : public XGL::ScrollableForm {
public:
    // The button and modifier word.
    static constexpr unsigned long kLeftButton = 1;
    static constexpr unsigned long kRightButton = 2;
    static constexpr unsigned long kCommand = 4;
    // One wheel step scrolls this many pixels.
    static constexpr int kWheelStep = 30;

    bool onEvent(uint32_t event, UIA::EventData* data) override;
    bool init() override;

    virtual bool onDragDropRequest(UIA::DragDropRequestEventData*) { return false; }
    virtual bool onDragDropReceive(UIA::DragDropReceiveEventData*) { return false; }
    virtual bool onDragDropGetData(UIA::DragDropGetDataEventData*) { return false; }
    virtual bool onDragDropLeaved(UIA::DragDropLeavedEventData*) { return false; }
    virtual bool onDragDropFinished(UIA::DragDropFinishedEventData*) { return false; }
    virtual bool onMouseLDown(GP::Point, unsigned long) { return false; }
    virtual bool onMouseRDown(GP::Point, unsigned long) { return false; }
    virtual bool onMouseLUp(GP::Point, unsigned long) { return false; }
    virtual bool onMouseRUp(GP::Point, unsigned long) { return false; }
    virtual bool onMouseLDblClick(GP::Point, unsigned long) { return false; }
    virtual bool onMouseMove(GP::Point, GP::Point, unsigned long) { return false; }
    virtual bool onMouseLDrag(GP::Point, GP::Point, unsigned long) { return false; }
    virtual bool onMouseRDrag(GP::Point, GP::Point, unsigned long) { return false; }
    virtual bool onKeyDown(unsigned long) { return false; }
    virtual bool onKeyUp(unsigned long) { return false; }
    virtual bool onKeyChar(char) { return false; }
    virtual bool onMouseWheel(int) { return false; }
    virtual bool onTimer(unsigned int) { return false; }
    // Forgets the last mouse position and modifiers (the view is torn down).
    virtual void shutDown();

    // The word from the window layer's current button and modifier state.
    static unsigned long getMouseButtonsAndModifiers();
    const GP::Point& getLastMousePosition() const { return m_lastMousePosition; }
    void setLastMousePosition(const GP::Point& position) { m_lastMousePosition = position; }
    unsigned long getLastMouseModifiers() const { return m_lastMouseModifiers; }
    bool isButtonHeld() const { return m_bButtonHeld; }

private:
    bool dispatch(uint32_t event, UIA::EventData* data);
    bool onButton(const UIA::MouseButtonEventData& button);
    bool onMove(const GP::Point& point);

    GP::Point m_lastMousePosition;
    unsigned long m_lastMouseModifiers = 0;
    bool m_bButtonHeld = false;
};

} // namespace QZ::VANE::GUI
