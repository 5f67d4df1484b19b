// The file chooser of the desktop where it offers one: the XDG desktop
// portal's FileChooser (org.freedesktop.portal.FileChooser) on the session
// bus. A chooser shown by open asks the portal from a thread of its own
// (the bus's round trips and the user's choice never hold the host's
// thread), with the caller's caption as the title, the dialog's type menu
// as the portal's filters, the starting folder and the proposed name, and
// the editor's window as the parent; the answer reaches the caller on the
// main thread, through the main loop. Where there is no session bus, no
// portal, or a portal too old for the action (choosing a folder needs
// version 3), the skinned chooser (FileChooserWindow) stands in, so a caller
// always gets an answer or nothing shown. A chooser whose parent window
// goes (the host closed the editor) is withdrawn and answers nothing. The
// modal run (the callers that wait) is the skinned chooser's. One chooser
// at a time.
#pragma once

#include "uia/src/Services/FileChooser_UIA.h"

#include <memory>

namespace QZ::UIA::DETAIL {

class PortalFileChooser : public FileChooser {
public:
    // What a portal answered: chosen, the path, and the filter the user had
    // (its index among the request's menu entries, -1 for the all-files
    // filter or none).
    struct tPortalAnswer {
        bool reached = false; // false: no portal took the request
        FileChooser::tAnswer answer;
        int32_t chosenEntry = -1;
    };

    PortalFileChooser();
    ~PortalFileChooser() override;
    static PortalFileChooser& instance();

    bool run(const tRequest& request, tAnswer& answer) override;
    // False while a chooser is up (portal or skinned).
    bool open(const tRequest& request, tDone done) override;
    bool isOpen() const;
    // Withdraws a chooser still up without an answer and waits for its
    // thread (the window layer's end calls it).
    static void shutdown();

    // The session bus's address: DBUS_SESSION_BUS_ADDRESS when set (only a
    // socket or TCP address: one that would start a bus, "autolaunch:", or
    // no address at all, "disabled:", keeps the portal out), else
    // $XDG_RUNTIME_DIR/bus when that socket exists; empty for none. Without
    // one the skinned chooser opens at once.
    static std::string sessionBusAddress();
    // The path of a "file://" URI, its escapes decoded; empty for another
    // scheme.
    static std::string pathOfFileURI(const std::string& uri);

    struct tPending;

private:
    void finish(std::shared_ptr<tPending> pending);

    std::shared_ptr<tPending> m_pPending;
};

} // namespace QZ::UIA::DETAIL
