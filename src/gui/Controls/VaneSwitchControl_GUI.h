// The product's on/off buttons, toggles and lamps for two-state parameters:
// a hint switch bound to a parameter. A click becomes a bool undo record
// (clicks of one switch in a row merge into one step), the switch follows
// the parameter on every timer tick, and a right click opens the
// parameter's real-time control menu.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "src/gui/Controls/HintSwitch_GUI.h"
#include "xgl/src/Controls/ControlListener_XGL.h"

namespace QZ::VANE::GUI {

class VaneSwitchControl : public HintSwitch, public QZ::XGL::ControlListener, public CapsulePoller {
public:
    static const char* getClassID() { return "VaneSwitchControl"; }
    static QZ::XGL::Control* createControl() { return new VaneSwitchControl(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;

    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onUpdateTimerTick() override;
    // Marks the parameter two-state (the host then sees two steps) and shows it.
    void onCapsuleSet() override;
    QZ::XGL::Control* getControlPtr() override { return this; }

    void setIsRemoteTarget(bool remote) { m_bRemoteTarget = remote; }
    bool getIsRemoteTarget() const { return m_bRemoteTarget; }

    // On above the middle of the parameter's remote range.
    static uint32_t stateOf(QZ::VANE::COMP::ParameterBase* parameter);

private:
    bool handleEvent(uint32_t event, QZ::UIA::EventData* data);
    bool isMomentary() const;
    // The press of a momentary switch: grab, off when on, then the base
    // switch turns it on.
    void beginPush();
    // Ends a push whose press has ended: off, released.
    void endPushWhenReleased();

    bool m_bRemoteTarget = true;
    bool m_bPushed = false;
    uint32_t m_uEventDepth = 0;
};

} // namespace QZ::VANE::GUI
