// A window manager's message to an application's window (a WM_PROTOCOLS
// client message: WM_DELETE_WINDOW to ask it to close, _NET_WM_PING to ask
// for an answer once its loop has dispatched every event before the ping),
// as the tests that drive a window through an X connection of their own
// send it. Only for test files that include Xlib.
#pragma once

#include <X11/Xlib.h>

namespace test_support {

// The message for window; a ping carries its time stamp and names the
// window (both unread in the other protocols).
inline XEvent windowManagerMessage(Display* display, ::Window window, const char* protocol, long stamp = 0)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, protocol, False));
    message.xclient.data.l[1] = stamp;
    message.xclient.data.l[2] = long(window);
    return message;
}

// Sends the message to the window's own client and waits until the server
// has taken it.
inline void sendWindowManagerMessage(Display* display, ::Window window, const XEvent& message)
{
    XEvent sent = message;
    XSendEvent(display, window, False, NoEventMask, &sent);
    XSync(display, False);
}

inline void sendWindowManagerMessage(Display* display, ::Window window, const char* protocol, long stamp = 0)
{
    sendWindowManagerMessage(display, window, windowManagerMessage(display, window, protocol, stamp));
}

} // namespace test_support
