// The bar between the controller page's two assignment editors: dragged
// with the left mouse button it moves the divider; over it the cursor is
// the vertical resize cursor.
#pragma once

#include "xgl/src/Controls/SubFormControl_XGL.h"

#include <cstdint>

namespace QZ::UIA {
struct MouseButtonEventData;
}

namespace QZ::VANE::GUI {

class ControllerPreferences;

class VaneResizeBar2 : public QZ::XGL::SubFormControl {
public:
    VaneResizeBar2() = default;
    ~VaneResizeBar2() override;

    static const char* getClassID() { return "VaneResizeBar2"; }
    static QZ::XGL::Control* createControl() { return new VaneResizeBar2(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    // The mouse button that drags the bar (1: the left one).
    virtual uint32_t getResizeBarButton() const { return 1; }

    ControllerPreferences* getPreferencesForm() const;
    bool isDragging() const { return m_bDragging; }

protected:
    // The window layer's buttons held right now (bit 0: the left one).
    virtual uint32_t getHeldButtons() const;

private:
    bool onMouseDown(const QZ::UIA::MouseButtonEventData& press);
    bool onMouseMove(const QZ::GP::Point& point);
    bool onMouseDrag(const QZ::GP::Point& point);

    bool m_bDragging = false;
    int32_t m_iGrabX = 0;
    int32_t m_iGrabY = 0;
};

} // namespace QZ::VANE::GUI
