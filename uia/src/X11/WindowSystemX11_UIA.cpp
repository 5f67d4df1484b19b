/*
 * Runs the connection to the X server for the program's windows. The main loop calls
 * dispatchPending when the socket has data; dispatch offers an event to the drop receiver, then to
 * the input translator, then to the natives registered for its window. Round trips can read events
 * into Xlib's queue without the socket showing it, so afterRequests must follow them and arranges
 * a later drain. When the connection breaks, m_bLost stops further requests and the system falls
 * back to headless.
 */
#include "uia/src/X11/WindowSystemX11_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/X11/AtomsX11_UIA.h"
#include "uia/src/X11/CursorCacheX11_UIA.h"
#include "uia/src/X11/InputTranslatorX11_UIA.h"
#include "uia/src/X11/KeyboardLayoutX11_UIA.h"
#include "uia/src/X11/NativeWindowX11_UIA.h"
#include "uia/src/X11/XdndReceiverX11_UIA.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>

namespace QZ::UIA::DETAIL {

WindowSystemX11* WindowSystemX11::s_pInstance = nullptr;

namespace {

// The handlers found at the start, used for connections that are not ours and put back at the end.
XErrorHandler s_previousErrorHandler = nullptr;
XIOErrorHandler s_previousIOErrorHandler = nullptr;

// Protocol errors on the window system's connection are answers to
// requests about windows that went away meanwhile (a host's window, a
// window the window manager destroyed): the request had no effect and the
// program goes on. Errors of other connections go to their own handler.
int onX11Error(Display* display, XErrorEvent* error)
{
    if (WindowSystemX11::findByDisplay(display))
        return 0;
    return s_previousErrorHandler ? s_previousErrorHandler(display, error) : 0;
}

// A broken connection of the window system is not fatal here (the exit
// handler below takes Xlib's place); other connections keep their handler.
int onX11IOError(Display* display)
{
    if (WindowSystemX11::findByDisplay(display))
        return 0;
    return s_previousIOErrorHandler ? s_previousIOErrorHandler(display) : 0;
}

void onX11IOErrorExit(Display* display, void*)
{
    // Once this returns, so does the interrupted Xlib call, so code that follows a request may
    // find m_bLost newly set.
    if (WindowSystemX11* system = WindowSystemX11::findByDisplay(display))
        system->onConnectionLost();
}

// Whether a window manager runs: it names its check window on the root.
bool windowManagerRuns(Display* display, Atom check)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data)
        XFree(data);
    return found;
}

} // namespace

std::unique_ptr<WindowSystem> WindowSystemX11::open(const char* displayName)
{
    // Xlib's error handlers are process-wide and look up a single instance, so a second one is
    // refused.
    if (s_pInstance)
        return nullptr;
    Display* display = XOpenDisplay(displayName);
    if (!display)
        return nullptr;
    return std::unique_ptr<WindowSystem>(new WindowSystemX11(display));
}

WindowSystemX11* WindowSystemX11::findByDisplay(Display* display)
{
    return s_pInstance && s_pInstance->m_pDisplay == display ? s_pInstance : nullptr;
}

WindowSystemX11::WindowSystemX11(Display* display)
    : m_pDisplay(display)
    , m_pAtoms(std::make_unique<AtomsX11>())
    , m_pCursors(std::make_unique<CursorCacheX11>(display))
    , m_pInput(std::make_unique<InputTranslatorX11>())
{
    // The instance is set before the handlers are installed, because they find it by its display.
    s_pInstance = this;
    s_previousErrorHandler = XSetErrorHandler(onX11Error);
    s_previousIOErrorHandler = XSetIOErrorHandler(onX11IOError);
    XSetIOErrorExitHandler(display, onX11IOErrorExit, this);

    // Interned first: the window manager check and the drop receiver below need the atoms.
    m_pAtoms->intern(display);
    Bool detectable = False;
    // A held key then repeats as presses alone, without a release before each one.
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    m_pLayout = std::make_unique<KeyboardLayoutX11>(display);
    m_bWindowManager = windowManagerRuns(display, m_pAtoms->netSupportingWmCheck);

    // Surfaces are 32-bit words of 8-bit red, green and blue: a 24-bit
    // true-colour visual, the default one when it is such.
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    m_nDepth = DefaultDepth(display, screen);
    m_uColormap = DefaultColormap(display, screen);
    XVisualInfo info{};
    // A depth other than 24, or red outside bits 16 to 23, starts the search; if nothing matches,
    // the default visual stays. A visual other than the default needs a colormap made for it,
    // which m_bOwnColormap marks for freeing.
    if ((m_nDepth != 24 || visual->red_mask != 0xFF0000) && XMatchVisualInfo(display, screen, 24, TrueColor, &info)) {
        visual = info.visual;
        m_nDepth = 24;
        m_uColormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
        m_bOwnColormap = true;
    }
    m_pVisual = visual;

    m_pXdnd = std::make_unique<XdndReceiverX11>(display, *m_pAtoms, [this](::Window window, const NativeEvent& event) {
        return deliver(window, event);
    });
    m_pEventLoop = &MainLoopPosix::getMain();
    m_nDescriptor = ConnectionNumber(display);
    m_pEventLoop->addDescriptor(m_nDescriptor, POLLIN, [this](short) { dispatchPending(); });
}

WindowSystemX11::~WindowSystemX11()
{
    // Done while the display, the cursors and the event loop entries still exist.
    disposeAllParts();
    if (m_drainTimer)
        m_pEventLoop->removeTimer(m_drainTimer);
    // Comes before XCloseDisplay closes the socket, or the loop would go on polling a descriptor
    // that is no longer ours.
    m_pEventLoop->removeDescriptor(m_nDescriptor);
    m_pXdnd.reset();
    m_pCursors.reset();
    if (m_bOwnColormap)
        XFreeColormap(m_pDisplay, m_uColormap);
    // On a broken connection this frees the library's memory only.
    XCloseDisplay(m_pDisplay);
    // Handlers installed after ours stay (they chain to ours, which passes
    // every error on once no connection is ours).
    if (XErrorHandler current = XSetErrorHandler(s_previousErrorHandler); current != onX11Error)
        XSetErrorHandler(current);
    if (XIOErrorHandler current = XSetIOErrorHandler(s_previousIOErrorHandler); current != onX11IOError)
        XSetIOErrorHandler(current);
    // Cleared only after XCloseDisplay, so that errors reported during closing are still
    // recognized as ours.
    s_pInstance = nullptr;
}

// --- Windows -------------------------------------------------------------------

std::unique_ptr<NativeWindow> WindowSystemX11::createWindow(const NativeWindowSpec& spec)
{
    if (m_bLost)
        return nullptr;
    auto window = std::make_unique<NativeWindowX11>(*this, spec);
    // An object that got no window is dropped here, and the caller sees null.
    return window->isValid() ? std::move(window) : nullptr;
}

std::unique_ptr<NativeWindow> WindowSystemX11::adoptWindow(void* handle)
{
    if (m_bLost)
        return nullptr;
    auto window = std::make_unique<NativeWindowX11>(*this, ::Window(uintptr_t(handle)));
    return window->isValid() ? std::move(window) : nullptr;
}

void WindowSystemX11::addNative(NativeWindowX11& native)
{
    m_natives.push_back(&native);
}

void WindowSystemX11::removeNative(NativeWindowX11& native)
{
    m_natives.erase(std::remove(m_natives.begin(), m_natives.end(), &native), m_natives.end());
}

// --- Queries ------------------------------------------------------------------

GP::Rect WindowSystemX11::getScreenRect()
{
    if (m_bLost)
        return GP::Rect();
    const int screen = DefaultScreen(m_pDisplay);
    // Read from what Xlib keeps about the screen, without a round trip.
    return GP::Rect(0, 0, DisplayWidth(m_pDisplay, screen), DisplayHeight(m_pDisplay, screen));
}

const KeyboardLayout* WindowSystemX11::getKeyboardLayout()
{
    return m_pLayout.get();
}

unsigned int WindowSystemX11::queryPointerState()
{
    if (m_bLost)
        return 0;
    // Panels ask on timer ticks: one round trip to the server answers the
    // questions of half a second, and any event read from the server asks
    // again.
    const auto now = std::chrono::steady_clock::now();
    if (m_bPointerStateKnown && now - m_pointerStateTime < kPointerStateLife)
        return m_uPointerState;
    ::Window root = None;
    ::Window child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int state = 0;
    XQueryPointer(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &child, &rootX, &rootY, &x, &y, &state);
    m_uPointerState = state;
    m_pointerStateTime = now;
    m_bPointerStateKnown = true;
    afterRequests();
    return state;
}

uint32_t WindowSystemX11::getModifierKeys()
{
    // Shares its answer with getMouseButtons: asking for both within the cache's life, with no
    // event between, costs one round trip.
    return InputTranslatorX11::toModifiers(queryPointerState());
}

uint32_t WindowSystemX11::getMouseButtons()
{
    return InputTranslatorX11::toButtons(queryPointerState());
}

void WindowSystemX11::setCursorPos(const GP::Point& position)
{
    if (m_bLost)
        return;
    // No source window and the root as target make this an absolute screen position.
    XWarpPointer(m_pDisplay, None, DefaultRootWindow(m_pDisplay), 0, 0, 0, 0, position.x, position.y);
    XFlush(m_pDisplay);
    afterRequests();
}

// --- Events -------------------------------------------------------------------

void WindowSystemX11::afterRequests()
{
    // XQLength counts the events already in Xlib's queue; polling the socket would not wake for
    // those. One timer drains them all, so a second is not added.
    if (m_bLost || m_drainTimer || XQLength(m_pDisplay) == 0)
        return;
    m_drainTimer = m_pEventLoop->addTimer(0, 0, [this] {
        // Cleared before dispatching, so that requests made by listeners can arrange the next
        // drain.
        m_drainTimer = 0;
        dispatchPending();
    });
}

void WindowSystemX11::dispatchPending()
{
    while (!m_bLost && XPending(m_pDisplay) > 0) {
        XEvent event;
        XNextEvent(m_pDisplay, &event);
        m_bPointerStateKnown = false;
        // The connection can break inside XNextEvent, which then leaves no valid event to
        // dispatch.
        if (!m_bLost)
            dispatch(event);
    }
}

bool WindowSystemX11::deliver(unsigned long window, const NativeEvent& event)
{
    const std::vector<NativeWindowX11*> natives = m_natives;
    bool handled = false;
    for (NativeWindowX11* native : natives) {
        // A listener may have ended other natives meanwhile.
        if (native->getWindow() != window || std::find(m_natives.begin(), m_natives.end(), native) == m_natives.end())
            continue;
        // The call stands before the "or", so a matching listener hears the event even when an
        // earlier one has handled it.
        if (NativeWindow::Listener* listener = native->getListener())
            handled = listener->onNativeEvent(*native, event) || handled;
    }
    return handled;
}

void WindowSystemX11::dispatch(XEvent& event)
{
    if (event.type == ClientMessage && m_pXdnd->handleClientMessage(event.xclient))
        return;
    if (event.type == SelectionNotify && m_pXdnd->handleSelectionNotify(event.xselection))
        return;
    NativeEvent input(NativeEvent::eMouseMoved);
    // Input ends here whether or not a listener handled it; what is left concerns the window
    // itself.
    if (m_pInput->translate(event, input)) {
        deliver(event.xany.window, input);
        return;
    }
    // DestroyNotify names the destroyed window in its own field.
    const ::Window window = event.type == DestroyNotify ? event.xdestroywindow.window : event.xany.window;
    // A copy, because listeners may add or remove natives while the loop runs.
    const std::vector<NativeWindowX11*> natives = m_natives;
    for (NativeWindowX11* native : natives) {
        // The pointer is looked up in the live list before it is used, since an earlier listener
        // may have deleted the native.
        if (std::find(m_natives.begin(), m_natives.end(), native) == m_natives.end() || native->getWindow() != window)
            continue;
        std::vector<NativeEvent> translated;
        native->translate(event, translated);
        for (const NativeEvent& e : translated) {
            // Checked again before each event, as the listener may have deleted this native while
            // handling the one before.
            if (std::find(m_natives.begin(), m_natives.end(), native) == m_natives.end())
                break;
            if (NativeWindow::Listener* listener = native->getListener())
                listener->onNativeEvent(*native, e);
        }
    }
}

void WindowSystemX11::onConnectionLost()
{
    if (m_bLost)
        return;
    // Set before the fallback, so that whatever it calls finds requests already refused.
    m_bLost = true;
    std::fputs("Korvane: the connection to the X display is lost; going on without windows\n", stderr);
    fallBackToHeadless();
}

} // namespace QZ::UIA::DETAIL
