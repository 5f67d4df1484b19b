/*
 * Makes and runs one X window, either the program's own or a view on a foreign one. Calls become
 * Xlib requests followed by flush or afterRequests, so that events read meanwhile wait for the
 * main loop instead of being dispatched inside the call. X events come back through translate,
 * which updates the cached size, focus and gone flags and hands out native events. Painting goes
 * into m_pixels, which m_surface and m_pImage share, and present copies rectangles of it to the
 * window.
 */
#include "uia/src/X11/NativeWindowX11_UIA.h"

#include "uia/src/X11/AtomsX11_UIA.h"
#include "uia/src/X11/CursorCacheX11_UIA.h"
#include "uia/src/X11/WindowSystemX11_UIA.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace QZ::UIA::DETAIL {

namespace {

static_assert(std::endian::native == std::endian::little, "surface pixels are stored little-endian");

// The Motif window manager hints: which functions and which parts of the
// frame the window manager gives the window.
constexpr long kMotifFlagFunctions = 1, kMotifFlagDecorations = 2;
constexpr long kMotifFuncResize = 2, kMotifFuncMove = 4, kMotifFuncMinimize = 8, kMotifFuncMaximize = 16,
               kMotifFuncClose = 32;
constexpr long kMotifDecorBorder = 2, kMotifDecorResizeHandle = 4, kMotifDecorTitle = 8, kMotifDecorMenu = 16,
               kMotifDecorMinimize = 32, kMotifDecorMaximize = 64;

// Exposure, structure and focus changes are for translate; the key, button and motion events are
// for the input translator.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
// The drop highlight: a two-pixel outline in the selection colour.
constexpr unsigned long kHighlightPixel = 0x3875D7;
constexpr int kHighlightWidth = 2;
// _NET_ACTIVE_WINDOW's source: a normal application.
constexpr long kActivationFromApplication = 1;
// X windows are at least one pixel in each direction.
int32_t atLeastOne(int32_t size)
{
    return std::max(1, size);
}

Atom windowTypeAtom(const AtomsX11& atoms, NativeWindowSpec::eType type)
{
    switch (type) {
    case NativeWindowSpec::eFloating: return atoms.netWmWindowTypeUtility;
    case NativeWindowSpec::eDialog: return atoms.netWmWindowTypeDialog;
    default: return atoms.netWmWindowTypeNormal;
    }
}

// Reads a 32-bit property of up to `count` items; the number read.
int readCardinals(Display* display, ::Window window, Atom property, Atom type, long* out, int count)
{
    Atom actualType = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, but Xlib hands format 32 items back as C longs, eight
    // bytes each on 64-bit Linux, so the output must be an array of long.
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &items, &after,
                           &data) != Success ||
        !data) {
        return 0;
    }
    int read = 0;
    // A property of another type or format counts as absent: callers get 0 and keep their own
    // defaults.
    if (format == 32 && actualType == type) {
        read = int(std::min<unsigned long>(items, unsigned(count)));
        std::memcpy(out, data, sizeof(long) * size_t(read));
    }
    XFree(data);
    return read;
}

} // namespace

NativeWindowX11::NativeWindowX11(WindowSystemX11& system, const NativeWindowSpec& spec)
    : m_system(system)
    , m_pDisplay(system.getDisplay())
    , m_bForeign(false)
    , m_bChild(spec.type == NativeWindowSpec::eChild)
    , m_bResizable((spec.decorations & NativeWindowSpec::eResizable) != 0)
    , m_bAbove(spec.above)
    , m_bFullScreen(spec.fullScreen)
    , m_bModal(spec.modal)
{
    // parentOrigin reads m_parent, so the parent must be set before the call below.
    m_parent = m_bChild ? ::Window(uintptr_t(spec.parentHandle)) : DefaultRootWindow(m_pDisplay);
    const GP::Point origin = parentOrigin();
    m_size = GP::Point(atLeastOne(spec.clientRect.getWidth()), atLeastOne(spec.clientRect.getHeight()));
    m_fixedSize = m_size;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None; // the window paints every pixel itself
    // A window whose depth or visual differs from its parent's needs its own border pixel and
    // colormap; inheriting them makes the server refuse it with BadMatch.
    attributes.border_pixel = 0;
    attributes.colormap = m_system.getColormap();
    attributes.event_mask = kEventMask;
    // The spec gives screen coordinates and X wants them relative to the parent: with the parent
    // at (100, 50), a client corner of (130, 70) becomes (30, 20).
    m_window = XCreateWindow(m_pDisplay, m_parent, spec.clientRect.x1 - origin.x, spec.clientRect.y1 - origin.y,
                             unsigned(m_size.x), unsigned(m_size.y), 0, m_system.getDepth(), InputOutput,
                             static_cast<Visual*>(m_system.getVisual()),
                             CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    if (m_window == None)
        return;
    m_gc = XCreateGC(m_pDisplay, m_window, 0, nullptr);
    makeSurface(m_size.x, m_size.y);
    if (!m_bChild)
        setWindowManagerProperties(spec);
    // From here on the window system routes this window's events to the object.
    m_system.addNative(*this);
    flush();
}

NativeWindowX11::NativeWindowX11(WindowSystemX11& system, ::Window foreign)
    : m_system(system)
    , m_pDisplay(system.getDisplay())
    , m_bForeign(true)
{
    XWindowAttributes attributes{};
    // The attributes request doubles as the test for existence: for an unknown ID it fails,
    // m_window stays None and isValid is false.
    if (!foreign || !XGetWindowAttributes(m_pDisplay, foreign, &attributes)) {
        // Even a failed round trip may have read events into Xlib's queue.
        m_system.afterRequests();
        return;
    }
    m_window = foreign;
    m_size = GP::Point(attributes.width, attributes.height);
    m_bShown = attributes.map_state != IsUnmapped;
    // Only to hear its size changes and its end; nothing else of it changes.
    XSelectInput(m_pDisplay, m_window, StructureNotifyMask);
    m_system.afterRequests();
    m_system.addNative(*this);
}

NativeWindowX11::~NativeWindowX11()
{
    // Off the list first, so that no event is routed to an object being taken down; one that never
    // registered is simply not found.
    m_system.removeNative(*this);
    // After the connection broke these only free the library's memory.
    freeSurface();
    if (m_gc)
        XFreeGC(m_pDisplay, m_gc);
    if (!requestsAllowed())
        return;
    // A foreign window belongs to someone else, and one already reported destroyed must not be
    // destroyed again.
    if (!m_bForeign && !m_bGone)
        XDestroyWindow(m_pDisplay, m_window);
    flush();
}

void NativeWindowX11::flush()
{
    // XFlush writes the requests out without waiting for answers; errors come later, through the
    // error handler.
    XFlush(m_pDisplay);
    m_system.afterRequests();
}

bool NativeWindowX11::requestsAllowed() const
{
    // False after a failed construction or a lost connection. A window that is merely gone still
    // passes; its requests then raise protocol errors, which the window system's handler ignores.
    return m_window != None && !m_system.isLost();
}

// --- Window manager properties ----------------------------------------------

void NativeWindowX11::setWindowManagerProperties(const NativeWindowSpec& spec)
{
    // Runs before the window is ever mapped, because window managers read these properties when a
    // window asks to be shown.
    const AtomsX11& atoms = m_system.getAtoms();
    // With the delete protocol the close button sends a message instead of cutting the connection;
    // the ping lets the window manager see that the program still answers. translate handles both.
    Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
    XSetWMProtocols(m_pDisplay, m_window, protocols, 2);

    XClassHint classHint{const_cast<char*>("korvane"), const_cast<char*>("Korvane")};
    XSetClassHint(m_pDisplay, m_window, &classHint);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    // Tells the window manager that the window relies on it to be given the keyboard focus.
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(m_pDisplay, m_window, &hints);

    const Atom type = windowTypeAtom(atoms, spec.type);
    XChangeProperty(m_pDisplay, m_window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (spec.transientFor)
        XSetTransientForHint(m_pDisplay, m_window, ::Window(uintptr_t(spec.transientFor->getHandle())));
    setMotifHints(spec.decorations);
    setTitle(spec.title);
    updateNormalHints();
}

void NativeWindowX11::setMotifHints(uint32_t decorations)
{
    // Border and title come first, since the tests after them add a handle or button only to a
    // frame that already has something. A frameless window thus stays frameless but keeps its
    // functions: eResizable alone gives functions 4 | 2 = 6 and frame 0.
    long functions = kMotifFuncMove;
    long frame = 0;
    if (decorations & NativeWindowSpec::eBorder)
        frame |= kMotifDecorBorder;
    if (decorations & NativeWindowSpec::eTitleBar)
        frame |= kMotifDecorTitle | kMotifDecorMenu;
    if (decorations & NativeWindowSpec::eResizable) {
        functions |= kMotifFuncResize;
        if (frame)
            frame |= kMotifDecorResizeHandle;
    }
    if (decorations & NativeWindowSpec::eMinimizeBox) {
        functions |= kMotifFuncMinimize;
        frame |= frame ? kMotifDecorMinimize : 0;
    }
    if (decorations & NativeWindowSpec::eZoomBox) {
        functions |= kMotifFuncMaximize;
        frame |= frame ? kMotifDecorMaximize : 0;
    }
    if (decorations & NativeWindowSpec::eCloseBox)
        functions |= kMotifFuncClose;
    // For a title bar and a close box this is {3, 36, 24, 0, 0}: both flags, move and close (4 +
    // 32), title and menu (8 + 16). Xlib takes format 32 data as longs, so the array must not
    // become int32_t.
    const long hints[5] = {kMotifFlagFunctions | kMotifFlagDecorations, functions, frame, 0, 0};
    const Atom atom = m_system.getAtoms().motifWmHints;
    XChangeProperty(m_pDisplay, m_window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

void NativeWindowX11::setNetStates()
{
    const AtomsX11& atoms = m_system.getAtoms();
    Atom states[3];
    int count = 0;
    if (m_bAbove)
        states[count++] = atoms.netWmStateAbove;
    if (m_bFullScreen)
        states[count++] = atoms.netWmStateFullscreen;
    if (m_bModal)
        states[count++] = atoms.netWmStateModal;
    // An empty list still replaces the property, so no state of an earlier showing lingers.
    XChangeProperty(m_pDisplay, m_window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states), count);
}

void NativeWindowX11::updateNormalHints()
{
    if (m_bForeign || m_bChild)
        return;
    XSizeHints hints{};
    // Positions name the client area's corner, whatever frame surrounds it.
    hints.flags = PPosition | PSize | PWinGravity;
    hints.win_gravity = StaticGravity;
    GP::Point minimum = m_minimum;
    GP::Point maximum = m_maximum;
    // Equal minimum and maximum tell the window manager that the size is fixed; limits given to
    // setSizeLimits then have no effect.
    if (!m_bResizable)
        minimum = maximum = m_fixedSize;
    // Both directions must be positive for a limit to be sent: a minimum of (300, 0) sets none at
    // all.
    if (minimum.x > 0 && minimum.y > 0) {
        hints.flags |= PMinSize;
        hints.min_width = minimum.x;
        hints.min_height = minimum.y;
    }
    if (maximum.x > 0 && maximum.y > 0) {
        hints.flags |= PMaxSize;
        hints.max_width = maximum.x;
        hints.max_height = maximum.y;
    }
    XSetWMNormalHints(m_pDisplay, m_window, &hints);
}

// --- Events -------------------------------------------------------------------

void NativeWindowX11::translate(const XEvent& xevent, std::vector<NativeEvent>& out)
{
    switch (xevent.type) {
    case Expose: {
        NativeEvent exposed(NativeEvent::eExposed);
        const XExposeEvent& e = xevent.xexpose;
        // X gives a corner and a size, the rectangle holds two corners: (10, 20) with 30 by 40
        // becomes (10, 20, 40, 60).
        exposed.area = GP::Rect(e.x, e.y, e.x + e.width, e.y + e.height);
        out.push_back(exposed);
        break;
    }
    case ConfigureNotify: {
        const XConfigureEvent& e = xevent.xconfigure;
        // Mere moves end here, as the size is unchanged.
        if (e.window != m_window || (e.width == m_size.x && e.height == m_size.y))
            break;
        m_size = GP::Point(e.width, e.height);
        // setClientRect has already resized a child's surface, perhaps with fresh painting in it;
        // making it anew would blank those pixels. The resize event goes out either way.
        if (!m_bForeign && !surfaceHasSize(m_size))
            makeSurface(e.width, e.height);
        out.emplace_back(NativeEvent::eResized);
        break;
    }
    case DestroyNotify:
        if (xevent.xdestroywindow.window != m_window)
            break;
        // Keeps the destructor from destroying the window again and stops present and
        // getClientRect.
        m_bGone = true;
        out.emplace_back(NativeEvent::eDestroyed);
        break;
    case FocusIn:
    case FocusOut: {
        const XFocusChangeEvent& e = xevent.xfocus;
        // Focus passing through (grabs, the pointer, the window's own
        // children) is not the window's.
        if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyInferior ||
            e.detail == NotifyPointer || e.detail > NotifyNonlinearVirtual)
            break;
        const bool focused = xevent.type == FocusIn;
        // Repeated reports of the same state are dropped, so that listeners hear only real
        // changes.
        if (focused == m_bFocused)
            break;
        m_bFocused = focused;
        out.emplace_back(focused ? NativeEvent::eFocusIn : NativeEvent::eFocusOut);
        break;
    }
    case ClientMessage: {
        const XClientMessageEvent& e = xevent.xclient;
        const AtomsX11& atoms = m_system.getAtoms();
        if (e.message_type != atoms.wmProtocols || e.format != 32)
            break;
        if (Atom(e.data.l[0]) == atoms.wmDeleteWindow) {
            out.emplace_back(NativeEvent::eCloseRequest);
        } else if (Atom(e.data.l[0]) == atoms.netWmPing) {
            // The answer to a ping is the same message sent to the root window, with its data
            // untouched so that the window manager can match it to its question.
            XEvent reply = xevent;
            const ::Window root = DefaultRootWindow(m_pDisplay);
            reply.xclient.window = root;
            XSendEvent(m_pDisplay, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
        }
        break;
    }
    default:
        break;
    }
}

// --- Geometry -----------------------------------------------------------------

GP::Point NativeWindowX11::parentOrigin()
{
    const ::Window root = DefaultRootWindow(m_pDisplay);
    if (m_parent == root || m_parent == None)
        return GP::Point(0, 0);
    int x = 0;
    int y = 0;
    ::Window child = None;
    XTranslateCoordinates(m_pDisplay, m_parent, root, 0, 0, &x, &y, &child);
    m_system.afterRequests();
    return GP::Point(x, y);
}

GP::Rect NativeWindowX11::getClientRect()
{
    if (!requestsAllowed() || m_bGone)
        return GP::Rect();
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    ::Window child = None;
    // The attributes give the size, but their position is relative to the parent; translating the
    // window's own (0, 0) to the root gives the screen position, whatever frame surrounds it.
    const bool known = XGetWindowAttributes(m_pDisplay, m_window, &attributes) &&
                       XTranslateCoordinates(m_pDisplay, m_window, DefaultRootWindow(m_pDisplay), 0, 0, &x, &y, &child);
    m_system.afterRequests();
    return known ? GP::Rect(x, y, x + attributes.width, y + attributes.height) : GP::Rect();
}

NativeWindow::tFrameExtents NativeWindowX11::getFrameExtents()
{
    tFrameExtents extents;
    if (!requestsAllowed() || m_bChild)
        return extents;
    long values[4] = {0, 0, 0, 0};
    // With fewer than four values, as when no window manager has set the property, the default
    // extents stand.
    if (readCardinals(m_pDisplay, m_window, m_system.getAtoms().netFrameExtents, XA_CARDINAL, values, 4) == 4)
        extents = {int32_t(values[0]), int32_t(values[1]), int32_t(values[2]), int32_t(values[3])};
    m_system.afterRequests();
    return extents;
}

void NativeWindowX11::setClientRect(const GP::Rect& rect)
{
    if (!requestsAllowed())
        return;
    const GP::Point origin = parentOrigin();
    const GP::Point size(atLeastOne(rect.getWidth()), atLeastOne(rect.getHeight()));
    if (!m_bResizable && !m_bForeign) {
        // The fixed size moves with the program's own changes.
        m_fixedSize = size;
        // The hints must change before the resize request: a window manager still holding the old
        // equal minimum and maximum could refuse the new size.
        updateNormalHints();
    }
    // A top-level window's surface waits for ConfigureNotify, since the window manager may grant
    // another size.
    XMoveResizeWindow(m_pDisplay, m_window, rect.x1 - origin.x, rect.y1 - origin.y, unsigned(size.x),
                      unsigned(size.y));
    // No window manager stands between a child window and its size: the
    // surface takes it at once, so that what is painted before the size
    // change is reported already has the new size.
    if (m_bChild && !surfaceHasSize(size))
        makeSurface(size.x, size.y);
    flush();
}

bool NativeWindowX11::surfaceHasSize(const GP::Point& size) const
{
    return m_pImage != nullptr && m_pImage->width == size.x && m_pImage->height == size.y;
}

void NativeWindowX11::setSizeLimits(const GP::Point& minimum, const GP::Point& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    if (requestsAllowed())
        updateNormalHints();
}

// --- State ------------------------------------------------------------------

void NativeWindowX11::show(bool show)
{
    if (m_bForeign || !requestsAllowed())
        return;
    m_bShown = show;
    m_bMinimized = false;
    if (show) {
        // Window managers read the state list when the window is mapped and may remove it on
        // withdrawal, so it is written at each showing.
        if (!m_bChild)
            setNetStates();
        XMapWindow(m_pDisplay, m_window);
    } else if (m_bChild) {
        XUnmapWindow(m_pDisplay, m_window);
    } else {
        // Withdrawing unmaps the window and also sends the window manager a synthetic UnmapNotify,
        // so that it lets go even of a window it holds as an icon.
        XWithdrawWindow(m_pDisplay, m_window, DefaultScreen(m_pDisplay));
    }
    flush();
}

void NativeWindowX11::setMinimized(bool minimized)
{
    if (m_bForeign || m_bChild || !requestsAllowed() || minimized == m_bMinimized)
        return;
    m_bMinimized = minimized;
    // Mapping an iconic window is the ICCCM way to ask for its normal state back.
    if (!minimized)
        XMapWindow(m_pDisplay, m_window);
    else if (m_system.hasWindowManager())
        XIconifyWindow(m_pDisplay, m_window, DefaultScreen(m_pDisplay));
    else
        XUnmapWindow(m_pDisplay, m_window); // nobody keeps an icon: the window just goes
    flush();
}

bool NativeWindowX11::isMinimized()
{
    if (!requestsAllowed() || m_bChild || m_bForeign || !m_system.hasWindowManager())
        return m_bMinimized;
    long state = WithdrawnState;
    const Atom wmState = m_system.getAtoms().wmState;
    // The user can minimize through the window manager without a call to this object, so WM_STATE
    // decides, and m_bMinimized serves when it cannot be read.
    const bool known = readCardinals(m_pDisplay, m_window, wmState, wmState, &state, 1) == 1;
    m_system.afterRequests();
    return known ? state == IconicState : m_bMinimized;
}

void NativeWindowX11::activate()
{
    // Focusing a window that is not viewable is a BadMatch error, hence the test of m_bShown.
    if (m_bForeign || !requestsAllowed() || !m_bShown)
        return;
    // The window manager rules the stacking and focus of top-level windows, so it is asked by a
    // message to the root. It does not manage child windows; those, and any window where no
    // manager runs, are raised and focused directly.
    if (m_system.hasWindowManager() && !m_bChild) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = m_window;
        message.xclient.message_type = m_system.getAtoms().netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = kActivationFromApplication;
        message.xclient.data.l[1] = CurrentTime;
        const ::Window root = DefaultRootWindow(m_pDisplay);
        XSendEvent(m_pDisplay, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &message);
    } else {
        XRaiseWindow(m_pDisplay, m_window);
        XSetInputFocus(m_pDisplay, m_window, RevertToParent, CurrentTime);
    }
    flush();
}

void NativeWindowX11::setKeyFocus(bool take)
{
    if (m_bForeign || !requestsAllowed() || !m_bShown)
        return;
    // Focus is given up only when held, so that it is not taken from another window. A child hands
    // it to its parent, a top-level window lets it follow the pointer.
    if (take)
        XSetInputFocus(m_pDisplay, m_window, RevertToParent, CurrentTime);
    else if (m_bFocused)
        XSetInputFocus(m_pDisplay, m_bChild ? m_parent : PointerRoot, RevertToParent, CurrentTime);
    flush();
}

void NativeWindowX11::setTitle(const std::string& utf8)
{
    if (m_bForeign || m_bChild || !requestsAllowed())
        return;
    const AtomsX11& atoms = m_system.getAtoms();
    const auto* text = reinterpret_cast<const unsigned char*>(utf8.c_str());
    // This name is for window managers that know the newer property; WM_NAME below serves the
    // others. Lengths count bytes, not characters.
    XChangeProperty(m_pDisplay, m_window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace, text,
                    int(utf8.size()));
    XChangeProperty(m_pDisplay, m_window, XA_WM_NAME, atoms.utf8String, 8, PropModeReplace, text, int(utf8.size()));
    flush();
}

void NativeWindowX11::setCursor(void* cursor)
{
    if (m_bForeign || !requestsAllowed())
        return;
    // Without a cursor of its own the window shows its parent's.
    if (cursor)
        XDefineCursor(m_pDisplay, m_window, m_system.getCursors().get(cursor));
    else
        XUndefineCursor(m_pDisplay, m_window);
    flush();
}

void NativeWindowX11::setPointerGrab(bool grab)
{
    if (m_bForeign || !requestsAllowed())
        return;
    // Owner events are on: over the program's own windows events go to those windows as usual,
    // elsewhere they are reported to this one.
    if (grab)
        XGrabPointer(m_pDisplay, m_window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    else
        XUngrabPointer(m_pDisplay, CurrentTime);
    m_system.afterRequests();
}

// --- Surface and drops ----------------------------------------------------------

void NativeWindowX11::makeSurface(int32_t width, int32_t height)
{
    // The old image points into the pixels that are replaced below, so it goes first. Raw pixel
    // pointers taken from the old surface are dead after this call.
    freeSurface();
    width = atLeastOne(width);
    height = atLeastOne(height);
    // Zeroed words, one for each pixel: 800 by 600 takes 480000 of them, and a line is 800 * 4 =
    // 3200 bytes with no padding.
    m_pixels.reset(new uint32_t[size_t(width) * size_t(height)]());
    m_pImage = XCreateImage(m_pDisplay, static_cast<Visual*>(m_system.getVisual()), unsigned(m_system.getDepth()),
                            ZPixmap, 0, reinterpret_cast<char*>(m_pixels.get()), unsigned(width),
                            unsigned(height), 32, width * 4);
    // Without an image getSurface returns null and present does nothing.
    if (!m_pImage) {
        m_pixels.reset();
        return;
    }
    // The pixels are 0xAARRGGBB words in this machine's byte order; the
    // library converts them when the server's order differs.
    m_pImage->byte_order = LSBFirst;
    m_surface.setBorrowedPixels(m_pixels.get(), width, height);
}

void NativeWindowX11::freeSurface()
{
    if (!m_pImage)
        return;
    m_pImage->data = nullptr; // the pixels are ours
    XDestroyImage(m_pImage);
    m_pImage = nullptr;
}

void NativeWindowX11::putRect(const GP::Rect& rect)
{
    // Rectangles may reach beyond the surface: in one of 100 by 80, (90, 70, 120, 95) is cut to
    // (90, 70, 100, 80). The same corner then serves as source and target.
    const GP::Rect cut = rect.intersection(GP::Rect(0, 0, m_pImage->width, m_pImage->height));
    if (cut.isEmpty())
        return;
    XPutImage(m_pDisplay, m_window, m_gc, m_pImage, cut.x1, cut.y1, cut.x1, cut.y1, unsigned(cut.getWidth()),
              unsigned(cut.getHeight()));
}

void NativeWindowX11::present(const GP::Rect* rects, size_t count)
{
    if (!requestsAllowed() || !m_pImage || m_bGone)
        return;
    for (size_t i = 0; i < count; ++i)
        putRect(rects[i]);
    // The outline exists only on the window, and the rectangles just copied may have covered it.
    if (m_bHighlight)
        drawHighlight();
    flush();
}

void NativeWindowX11::acceptDrops()
{
    if (m_bForeign || m_bChild || !requestsAllowed())
        return;
    // Format 32 takes longs, even for this single number, the Xdnd protocol version announced to
    // drag sources.
    const long version = 5;
    XChangeProperty(m_pDisplay, m_window, m_system.getAtoms().xdndAware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    flush();
}

void NativeWindowX11::drawHighlight()
{
    XSetForeground(m_pDisplay, m_gc, kHighlightPixel);
    XSetLineAttributes(m_pDisplay, m_gc, kHighlightWidth, LineSolid, CapButt, JoinMiter);
    // The line is centred on the rectangle's edge, so it starts one pixel in: a window of 200 by
    // 100 gets a rectangle at (1, 1) of 198 by 98, which covers columns 0 and 1 on the left and
    // 198 and 199 on the right.
    XDrawRectangle(m_pDisplay, m_window, m_gc, kHighlightWidth / 2, kHighlightWidth / 2,
                   unsigned(m_size.x - kHighlightWidth), unsigned(m_size.y - kHighlightWidth));
}

void NativeWindowX11::showDropHighlight(bool show)
{
    if (!requestsAllowed() || !m_pImage || show == m_bHighlight)
        return;
    m_bHighlight = show;
    // The surface never holds the outline, so copying it whole wipes the outline off.
    if (show)
        drawHighlight();
    else
        putRect(GP::Rect(0, 0, m_pImage->width, m_pImage->height));
    flush();
}

} // namespace QZ::UIA::DETAIL
