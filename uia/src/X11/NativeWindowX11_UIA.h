// One X window as a native window: a top-level window of the program's own
// (with the frame, type and states its spec asks of the window manager), a
// child of a foreign window (the editor in the host's window), or a view on
// a foreign window by its ID. An own window keeps its backing surface in a
// 32-bit ZPixmap image of the client area's size and copies rectangles of
// it to the window.
#pragma once

#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/NativeWindowSpec_UIA.h"
#include "uia/src/Services/NativeWindow_UIA.h"
#include "uia/src/Services/Picture_UIA.h"

#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace QZ::UIA::DETAIL {

class WindowSystemX11;

class NativeWindowX11 : public NativeWindow {
public:
    // A window of the program's own; isValid tells whether it was made.
    NativeWindowX11(WindowSystemX11& system, const NativeWindowSpec& spec);
    // A view on a foreign window; isValid tells whether the window exists.
    NativeWindowX11(WindowSystemX11& system, ::Window foreign);
    ~NativeWindowX11() override;
    NativeWindowX11(const NativeWindowX11&) = delete;
    NativeWindowX11& operator=(const NativeWindowX11&) = delete;

    bool isValid() const { return m_window != None; }
    ::Window getWindow() const { return m_window; }

    // The window's own events (not input): exposure, size changes, focus,
    // destruction, the window manager's close and ping messages.
    void translate(const XEvent& xevent, std::vector<NativeEvent>& out);

    void* getHandle() const override { return reinterpret_cast<void*>(uintptr_t(m_window)); }
    bool isForeign() const override { return m_bForeign; }
    GP::Rect getClientRect() override;
    tFrameExtents getFrameExtents() override;
    void setClientRect(const GP::Rect& rect) override;
    void setSizeLimits(const GP::Point& minimum, const GP::Point& maximum) override;
    void show(bool show) override;
    bool isShown() override { return m_bShown; }
    void setMinimized(bool minimized) override;
    bool isMinimized() override;
    void activate() override;
    void setKeyFocus(bool take) override;
    bool hasKeyFocus() override { return m_bFocused; }
    void setTitle(const std::string& utf8) override;
    void setCursor(void* cursor) override;
    void setPointerGrab(bool grab) override;
    Picture* getSurface() override { return m_pImage ? &m_surface : nullptr; }
    void present(const GP::Rect* rects, size_t count) override;
    void acceptDrops() override;
    void showDropHighlight(bool show) override;

private:
    void setWindowManagerProperties(const NativeWindowSpec& spec);
    void setMotifHints(uint32_t decorations);
    void setNetStates();
    void updateNormalHints();
    void putRect(const GP::Rect& rect);
    void drawHighlight();
    void makeSurface(int32_t width, int32_t height);
    bool surfaceHasSize(const GP::Point& size) const;
    void freeSurface();
    bool requestsAllowed() const;
    // Sends what is buffered; events read meanwhile are dispatched later.
    void flush();
    // The parent's top-left on the screen (the root's is (0, 0)).
    GP::Point parentOrigin();

    WindowSystemX11& m_system;
    Display* m_pDisplay;
    ::Window m_window = None;
    ::Window m_parent = None;
    bool m_bForeign;
    bool m_bChild = false;
    bool m_bResizable = true;
    bool m_bAbove = false;
    bool m_bFullScreen = false;
    bool m_bModal = false;
    bool m_bShown = false;
    bool m_bMinimized = false;
    bool m_bFocused = false;
    bool m_bGone = false;
    bool m_bHighlight = false;
    GP::Point m_size;      // the window's size as last reported
    GP::Point m_fixedSize; // the size a window that cannot be resized keeps
    GP::Point m_minimum;
    GP::Point m_maximum;
    GC m_gc = nullptr;
    XImage* m_pImage = nullptr;
    std::unique_ptr<uint32_t[]> m_pixels;
    Picture m_surface;
};

} // namespace QZ::UIA::DETAIL
