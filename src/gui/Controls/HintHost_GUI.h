// What a hint owner asks of the application's form manager. The form
// manager implements this interface; a control reaches it through its form,
// the form's container and that container's manager container. Without one
// (a control outside an editor window) hints are skipped.
#pragma once

namespace QZ::XGL {
class Control;
}

namespace QZ::VANE::GUI {

class HintOwner;

class HintHost {
public:
    // delayed true: show the owner's hint after the usual delay (asking again
    // for the owner on screen does not restart it); false: at once. Ignored
    // when the owner cannot show a hint.
    virtual void setHintControl(HintOwner* owner, bool delayed) = 0;
    // Withdraws the hint when owner is the current one (only true is used).
    virtual void resetHintControl(HintOwner* owner, bool onlyIfCurrent) = 0;

    // The host of the window the control is on; null when there is none.
    static HintHost* of(const QZ::XGL::Control* control);

protected:
    ~HintHost() = default;
};

} // namespace QZ::VANE::GUI
