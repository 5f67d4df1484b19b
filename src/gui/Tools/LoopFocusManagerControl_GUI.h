// A transparent control over the loop start and loop end markers of a tape
// deck's loop zone. A press brings the marker nearer to the pointer in front
// of the other (the end marker on a tie), both just behind this control, and
// hands the press to that marker, so the user grabs the marker that is
// closest. Other events go on to the controls below.
#pragma once

#include "xgl/src/Controls/Control_XGL.h"

namespace QZ::XGL {
class SelectorControl;
}

namespace QZ::VANE::COMP {

class LoopFocusManagerControl : public QZ::XGL::Control {
public:
    static const char* getClassID() { return "LoopFocusManagerControl"; }
    static QZ::XGL::Control* createControl() { return new LoopFocusManagerControl(); }

    // The two markers, on the same horizontal scale as this control; not owned.
    void setControls(QZ::XGL::SelectorControl* startMarker, QZ::XGL::SelectorControl* endMarker);

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;

private:
    QZ::XGL::SelectorControl* m_pStartMarker = nullptr;
    QZ::XGL::SelectorControl* m_pEndMarker = nullptr;
};

} // namespace QZ::VANE::COMP
