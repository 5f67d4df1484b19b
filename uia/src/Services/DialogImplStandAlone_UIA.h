// The platform part of a dialog: it makes the dialog's window from the
// creation data, runs a modal dialog in a nested run of the main loop (older
// windows get no input meanwhile) and ends it on endDialog, on an allowed
// close request or on Escape. Dialog resources do not exist here: a dialog
// asked to load one is not shown.
#pragma once

#include "uia/src/Services/DialogImpl_UIA.h"
#include "uia/src/Services/WindowImplStandAlone_UIA.h"

namespace QZ::UIA {
class Dialog;
} // namespace QZ::UIA

namespace QZ::UIA::DETAIL {

class DialogImplStandAlone : public WindowImplStandAlone<DialogImpl> {
public:
    explicit DialogImplStandAlone(Dialog& owner);

    bool doDialog(uint32_t mode, const WindowBase::CreateData& data) override;
    // Ends a modal run, then hides and disposes of the window.
    void endDialog() override;
    // Only a modeless dialog or a modal one without a run is destroyed; a
    // modal one with a run goes when its run ends.
    void destroy() override;
    bool isModeless() const { return (m_uMode & 2) != 0; }
    bool isWithoutRun() const { return (m_uMode & 4) != 0; }
    // A modal dialog whose owner went ends as endDialog does.
    void ownerGone() override;

protected:
    // A modal dialog's close box asks 1000012.
    bool handleWindowEvent(const NativeEvent& event) override;
    // Escape without modifiers asks 1000012 when nobody took the key.
    bool handleKeyboardEvent(const NativeEvent& event) override;
    // A disposed modal dialog also ends its run.
    void platformWindowDisposed() override;

private:
    static NativeWindowSpec specFor(const WindowBase::CreateData& data, bool modal);
    // Asks the dialog close request; true when the dialog may close.
    bool askDialogClose(bool closeUnlessRefused);
    void endModalRun();
    void beginBlocking();
    void runModal();

    uint32_t m_uMode = 0;
    int m_nModalRunDepth = 0; // the main loop's depth of the modal run; 0 when none
    bool m_bBlocking = false; // blocks the older windows' input
};

} // namespace QZ::UIA::DETAIL
