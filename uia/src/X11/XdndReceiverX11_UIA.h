// The receiving side of XDND (version 5 and below) for the program's
// windows that announce XdndAware: a drag that offers text/uri-list is
// asked for its data as soon as it enters, its file URIs become POSIX paths
// and enter the window as one drag; positions go to the window and are
// answered with whether it would take the drop; a drop is delivered, then
// the drag leaves, and the source hears whether the drop was taken.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "uia/src/Services/NativeEvent_UIA.h"

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace QZ::UIA::DETAIL {

struct AtomsX11;

class XdndReceiverX11 {
public:
    static constexpr long kVersion = 5;
    // Delivers an event to the window; true when it was handled (taken).
    using tDeliver = std::function<bool(::Window window, const NativeEvent& event)>;

    XdndReceiverX11(Display* display, const AtomsX11& atoms, tDeliver deliver);

    // True when the message belongs to the protocol.
    bool handleClientMessage(const XClientMessageEvent& message);
    // True when the selection was the dropped data.
    bool handleSelectionNotify(const XSelectionEvent& selection);

    // The local file paths of a text/uri-list: "file:" URIs without a host
    // or with "localhost", percent-decoded; comments, other schemes and
    // paths that would hold a NUL are left out.
    static std::vector<std::string> parseUriList(const std::string& text);

private:
    void onEnter(const XClientMessageEvent& message);
    void onPosition(const XClientMessageEvent& message);
    void onDrop();
    void leave();
    bool offersUriList(const XClientMessageEvent& message);
    bool deliverOver();
    NativeEvent at(NativeEvent::eKind kind);
    void send(Atom type, long l1, long l2, long l3, long l4);

    Display* m_pDisplay;
    const AtomsX11& m_atoms;
    tDeliver m_deliver;
    ::Window m_source = None;
    ::Window m_target = None;
    bool m_bEntered = false;  // the window has the drag's files
    bool m_bAccepted = false; // its last answer
    bool m_bPositioned = false;
    GP::Point m_root;
};

} // namespace QZ::UIA::DETAIL
