// One platform window as the window parts see it: geometry, visibility,
// input focus, pointer grab, cursor, title, a backing surface that is
// copied to the screen, and drops from the desktop. The X11 connection and
// the headless backend each implement it; the window parts above it hold
// every rule of the layer.
//
// A native window is either the part's own (made by the window system and
// destroyed with the object) or a foreign one (someone else's window, such
// as the host's, adopted by its handle): a foreign window is never
// destroyed, shown, hidden or retitled through this object.
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"

#include <cstdint>
#include <string>

namespace QZ::UIA {

class Picture;

namespace DETAIL {

struct NativeEvent;

class NativeWindow {
public:
    // Who hears a native window's events; true when it handled one (for
    // drags: when a target accepts).
    class Listener {
    public:
        virtual bool onNativeEvent(NativeWindow& from, const NativeEvent& event) = 0;

    protected:
        ~Listener() = default;
    };

    // How far the window manager's frame reaches around the client area.
    struct tFrameExtents {
        int32_t left = 0;
        int32_t right = 0;
        int32_t top = 0;
        int32_t bottom = 0;
    };

    virtual ~NativeWindow() = default;

    void setListener(Listener* listener) { m_pListener = listener; }
    Listener* getListener() const { return m_pListener; }

    // The window system's handle (an X window ID, or the headless window's
    // number), as the layer hands it out through getOSHandle.
    virtual void* getHandle() const = 0;
    virtual bool isForeign() const = 0;

    // The client area in screen coordinates, and the frame around it (all 0
    // without a window manager).
    virtual GP::Rect getClientRect() = 0;
    virtual tFrameExtents getFrameExtents() = 0;
    // Moves and sizes the client area (screen coordinates).
    virtual void setClientRect(const GP::Rect& rect) = 0;
    // The smallest and largest client size the user may give it; a zero
    // size means no limit.
    virtual void setSizeLimits(const GP::Point& minimum, const GP::Point& maximum) = 0;

    virtual void show(bool show) = 0;
    virtual bool isShown() = 0;
    virtual void setMinimized(bool minimized) = 0;
    virtual bool isMinimized() = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual void activate() = 0;
    // Takes the keyboard (true) or hands it back to the window's parent or
    // the desktop (false).
    virtual void setKeyFocus(bool take) = 0;
    virtual bool hasKeyFocus() = 0;

    virtual void setTitle(const std::string& utf8) = 0;
    // A themed cursor number 0..22, a CursorRecord, or null for the arrow.
    virtual void setCursor(void* cursor) = 0;
    virtual void setPointerGrab(bool grab) = 0;

    // The backing surface: one 32-bit pixel per client pixel, kept at the
    // client area's size. present copies rectangles of it to the screen.
    virtual Picture* getSurface() = 0;
    virtual void present(const GP::Rect* rects, size_t count) = 0;

    // Announces that the window takes files dropped from the desktop.
    virtual void acceptDrops() = 0;
    // The outline around the client area that shows a drop would be taken.
    virtual void showDropHighlight(bool show) = 0;

protected:
    Listener* m_pListener = nullptr;
};

} // namespace DETAIL
} // namespace QZ::UIA
