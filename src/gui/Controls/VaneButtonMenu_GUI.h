// The product's choice button: a toolkit button menu bound to an integer
// parameter. The chosen entry becomes an int undo record; the shown entry
// then follows the parameter on the next tick.
#pragma once

#include "src/gui/Controls/CapsulePoller_GUI.h"
#include "xgl/src/Controls/ButtonMenuControl_XGL.h"

namespace QZ::VANE::GUI {

class VaneButtonMenu : public QZ::XGL::ButtonMenuControl, public CapsulePoller {
public:
    static const char* getClassID() { return "VaneButtonMenu"; }
    static QZ::XGL::Control* createControl() { return new VaneButtonMenu(); }

    bool onEvent(uint32_t event, QZ::UIA::EventData* data) override;
    void onInit(QZ::XGL::Form* form) override;
    void onDestroy() override;

    // Takes the place of the toolkit's handling of a choice: records it,
    // then ends the press and the edit (the capture is given back).
    bool onControlEvent(uint32_t controlID, uint32_t event, QZ::XGL::ControlEventData* data) override;
    void onUpdateTimerTick() override;
    void onCapsuleSet() override;
    QZ::XGL::Control* getControlPtr() override { return this; }

    void setIsRemoteTarget(bool remote) { m_bRemoteTarget = remote; }
    bool getIsRemoteTarget() const { return m_bRemoteTarget; }

    // The entry a parameter value shows: cut to an integer, limited to the
    // entries; 0 with fewer than two entries.
    static uint32_t indexOf(float value, int32_t entries);
    // The menu's choosable entries (separators take no number).
    int32_t getValueCount();

private:
    bool m_bRemoteTarget = true;
};

} // namespace QZ::VANE::GUI
