// The product's numeric field: a toolkit value edit bound to a parameter.
// It shows the parameter's value plus its modulation offset and records the
// value the user commits (typed or dragged) as a float undo record.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"
#include "xgl/src/Controls/ValueEditControl_XGL.h"

namespace QZ::VANE::GUI {

class VaneValueEdit : public QZ::XGL::ValueEditControl, public QZ::XGL::ControlListener, public CapsulePoller {
public:
    static constexpr float kFollowEpsilon = 1e-20f;

    static const char* getClassID() { return "VaneValueEdit"; }
    static QZ::XGL::Control* createControl() { return new VaneValueEdit(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;

    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onUpdateTimerTick() override;
    void onCapsuleSet() override;
    QZ::XGL::Control* getControlPtr() override { return this; }
};

} // namespace QZ::VANE::GUI
