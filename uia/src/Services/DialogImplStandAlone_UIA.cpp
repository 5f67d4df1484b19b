/*
 * Turns a dialog's creation data into a native window and controls how long it blocks the older
 * windows. doDialog makes the window, sends the created event, shows it, and then either returns
 * at once or stays in a nested run of the main loop. The close box, Escape, endDialog, a vanished
 * owner and a disposed window all come together in endModalRun, which undoes the blocking and
 * quits the nested run. The blocking flag and the run depth record what there is to undo.
 */
#include "uia/src/Services/DialogImplStandAlone_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/Dialog_UIA.h"
#include "uia/src/Services/KeyTables_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/WindowCreateData_UIA.h"
#include "uia/src/Services/WindowImpl_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::UIA::DETAIL {

namespace {

// The record of a dialog's created event: a 32-bit -1.
struct tDialogCreatedData : EventData {
    int32_t value = -1;
};

constexpr uint32_t kEscapeKeyWord = 1;

} // namespace

DialogImplStandAlone::DialogImplStandAlone(Dialog& owner) : WindowImplStandAlone(owner) {}

// Maps the style bits to a frame: 0x12 gives a title bar, border, close box, size box and zoom
// box, while 0x1A loses the zoom box. Without 0x10, either fixed-frame bit leaves a bare border
// and 0x02 is ignored.
NativeWindowSpec DialogImplStandAlone::specFor(const WindowBase::CreateData& data, bool modal)
{
    NativeWindowSpec spec;
    spec.type = NativeWindowSpec::eDialog;
    spec.modal = modal;
    if (WindowSystem* system = WindowSystem::get())
        spec.transientFor = system->findOwnerWindow(data.m_pParent);
    const uint32_t style = data.m_uStyle;
    if (style & 0x10) {
        // A document frame with a close box; a size box with style 0x02, a
        // zoom box too unless 0x08 or 0x80 fix the frame.
        spec.decorations = NativeWindowSpec::eTitleBar | NativeWindowSpec::eBorder | NativeWindowSpec::eCloseBox;
        if (style & 0x02) {
            spec.decorations |= NativeWindowSpec::eResizable;
            if (!(style & (0x08 | 0x80)))
                spec.decorations |= NativeWindowSpec::eZoomBox;
        }
    } else if (style & (0x08 | 0x80)) {
        spec.decorations = NativeWindowSpec::eBorder; // a fixed modal frame
    } else {
        // A movable modal frame, with a size box for style 0x02.
        spec.decorations = NativeWindowSpec::eTitleBar | NativeWindowSpec::eBorder;
        if (style & 0x02)
            spec.decorations |= NativeWindowSpec::eResizable;
    }
    return spec;
}

bool DialogImplStandAlone::doDialog(uint32_t mode, const WindowBase::CreateData& data)
{
    m_uMode = mode;
    if (m_owner.getAutoDelete())
        setDeleteWindowObject(true);
    m_owner.setParent(data.m_pParent);
    // No dialog resources exist; a dialog that names one is not shown.
    if ((data.m_uFlags & WindowBase::CreateData::eDialogResource) || !makeNativeWindow(data, specFor(data, !isModeless()))) {
        abandon(this);
        return false;
    }
    if (data.m_uStyle & 0x10)
        correctFrame(data);
    // The part stays alive until the run is over, whatever the dialog's
    // handlers do to it meanwhile.
    enterCall();
    // Sent before the window is shown, so the handlers can fill the dialog first. They may also
    // close it, hence the test of m_pNative below.
    tDialogCreatedData created;
    sendEvent(eEvtWindowCreated, &created, false);
    if (m_pNative) {
        show(true);
        activate();
        if (!isModeless() && isWithoutRun())
            beginBlocking();
        else if (!isModeless())
            runModal();
    }
    leaveCall();
    // May delete this part, so no member is touched after it.
    deleteObjectIfRequested(this);
    return true;
}

// Without a window system the flag stays false, which keeps beginModal and endModal paired.
void DialogImplStandAlone::beginBlocking()
{
    if (m_pSystem) {
        m_pSystem->setOwner(*this, m_owner.getParent());
        m_pSystem->beginModal(*this);
        m_bBlocking = true;
    }
}

void DialogImplStandAlone::runModal()
{
    MainLoopPosix& loop = MainLoopPosix::getMain();
    beginBlocking();
    // Must be set before the loop starts, because handlers inside the run need it to quit. If the
    // loop is at depth 1, this run is 2 and quitRunAt(2) ends it.
    m_nModalRunDepth = loop.getRunDepth() + 1;
    loop.run();
    m_nModalRunDepth = 0;
}

// Can be called again without harm: the flag and the depth are cleared, so a second call finds
// nothing to undo.
void DialogImplStandAlone::endModalRun()
{
    if (m_pSystem && m_bBlocking)
        m_pSystem->endModal(*this);
    m_bBlocking = false;
    if (m_nModalRunDepth > 0)
        MainLoopPosix::getMain().quitRunAt(m_nModalRunDepth);
    m_nModalRunDepth = 0;
}

void DialogImplStandAlone::endDialog()
{
    if (!isModeless())
        endModalRun();
    // The base version is called directly because this class's own destroy ignores a modal dialog
    // that has a run.
    WindowImplBase::destroy();
}

void DialogImplStandAlone::ownerGone()
{
    if (!isModeless() && (m_nModalRunDepth > 0 || m_bBlocking))
        endDialog();
}

void DialogImplStandAlone::destroy()
{
    if (!isModeless() && isWithoutRun())
        endModalRun();
    if (isModeless() || isWithoutRun())
        WindowImplBase::destroy();
}

void DialogImplStandAlone::platformWindowDisposed()
{
    if (!isModeless())
        endModalRun();
    WindowImplStandAlone::platformWindowDisposed();
}

// The two askers differ when no handler answers: the close box then closes the dialog, Escape
// leaves it open. When there is an answer, both follow it.
bool DialogImplStandAlone::askDialogClose(bool closeUnlessRefused)
{
    BoolQueryEventData close;
    const bool answered = sendEvent(eEvtDialogCloseQuery, &close, false);
    return closeUnlessRefused ? (!answered || close.allowed) : (answered && close.allowed);
}

bool DialogImplStandAlone::handleWindowEvent(const NativeEvent& event)
{
    if (event.kind != NativeEvent::eCloseRequest || isModeless())
        return WindowImplStandAlone::handleWindowEvent(event);
    if (askDialogClose(true))
        endDialog();
    // A refused close also counts as handled, so the base class does not act on it.
    return true;
}

bool DialogImplStandAlone::handleKeyboardEvent(const NativeEvent& event)
{
    // The window's normal handling comes first, so a control that uses Escape keeps it and the
    // dialog stays open.
    const bool handled = WindowImplStandAlone::handleKeyboardEvent(event);
    if (isModeless() || handled || event.kind != NativeEvent::eKeyDown)
        return handled;
    uint32_t positionKey = KeyTables::kNoKey;
    if (getKeyValues(event, positionKey) == kEscapeKeyWord && askDialogClose(false))
        endDialog();
    return handled;
}

} // namespace QZ::UIA::DETAIL
