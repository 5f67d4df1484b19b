// The X atoms the window system uses, interned once per connection.
#pragma once

#include <X11/Xlib.h>

namespace QZ::UIA::DETAIL {

// Atom numbers are assigned by the X server, so these values are good only for the server they
// were interned on. Every member is None until intern has succeeded.
struct AtomsX11 {
    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;
    Atom wmState = None;
    Atom wmChangeState = None;
    Atom netWmPing = None;
    Atom netWmName = None;
    Atom utf8String = None;
    Atom motifWmHints = None;
    Atom netWmWindowType = None;
    Atom netWmWindowTypeNormal = None;
    Atom netWmWindowTypeUtility = None;
    Atom netWmWindowTypeDialog = None;
    Atom netWmState = None;
    Atom netWmStateAbove = None;
    Atom netWmStateFullscreen = None;
    Atom netWmStateModal = None;
    Atom netFrameExtents = None;
    Atom netActiveWindow = None;
    Atom netSupportingWmCheck = None;
    Atom xdndAware = None;
    Atom xdndEnter = None;
    Atom xdndPosition = None;
    Atom xdndStatus = None;
    Atom xdndLeave = None;
    Atom xdndDrop = None;
    Atom xdndFinished = None;
    Atom xdndSelection = None;
    Atom xdndTypeList = None;
    Atom xdndActionCopy = None;
    Atom textUriList = None;
    Atom dropProperty = None; // where the dropped data is delivered

    // Needs an open display. A member added above also needs a row in intern's name table,
    // otherwise it stays None.
    void intern(Display* display);
};

} // namespace QZ::UIA::DETAIL
