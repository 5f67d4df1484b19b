// One edit the user makes at once (a click on a switch, a typed value, a
// menu choice, a step of undo or redo): while it lives, the host sees the
// parameter grabbed, so the write inside reaches the host as a gesture of
// its own (grab, write, release). Inside a gesture the user holds already
// (a knob's drag, a wheel turn) it adds nothing.
#pragma once

namespace QZ::VANE::COMP {

class HostAutomationLink;
class ParameterBase;

class UserEdit {
public:
    explicit UserEdit(ParameterBase* parameter);
    ~UserEdit();
    UserEdit(const UserEdit&) = delete;
    UserEdit& operator=(const UserEdit&) = delete;

private:
    ParameterBase* m_pParameter;
    HostAutomationLink* m_pGrabbed = nullptr; // where the grab was opened, null for none
};

} // namespace QZ::VANE::COMP
