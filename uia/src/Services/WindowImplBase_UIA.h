// The platform part that every window has, over one native window (X11 or
// headless). It turns the native window's events into the layer's numbered
// events with their records (mouse, keyboard, window, menu, command and
// desktop drags), implements the window operations (geometry, painting from
// an invalid region, cursor, capture, focus, drops), and owns the disposal
// protocol: a part whose platform window is gone deletes itself (and, when
// asked, its window object) only once no call on it is running, so a window
// closed from inside one of its own events is deleted after the outermost
// call has returned.
//
// TImpl is the interface the window object expects of its part:
// WindowImpl, or DialogImpl for dialogs. The subclasses choose what they
// make of some events: the program's own windows and dialogs
// (WindowImplStandAlone), the editor inside the host's window
// (WindowImplPlugin).
#pragma once

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "gp/src/Common/Region_GP.h"
#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Services/NativeWindow_UIA.h"
#include "uia/src/Services/WindowImpl_UIA.h"
#include "uia/src/Services/WindowPart_UIA.h"

#include <cstdint>
#include <memory>

namespace QZ::UIA {

class DeviceContext;

namespace DETAIL {

struct NativeEvent;
class WindowSystem;

template <class TImpl>
class WindowImplBase : public TImpl, public WindowPart {
public:
    // Updates of more rectangles than this are copied to the screen as
    // their bounding box.
    static constexpr int32_t kMaxPresentRects = 200;
    // Presses count as one multiple click while each follows the previous
    // one within this time and distance.
    static constexpr uint32_t kMultiClickMs = 400;
    static constexpr int32_t kMultiClickDistance = 4;
    // The bits of a key word that the application's accelerators know
    // (the key code and the modifiers).
    static constexpr uint32_t kAcceleratorKeyMask = 0xFF00FFFF;

    explicit WindowImplBase(WindowBase& owner);
    ~WindowImplBase() override;

    // --- Window operations ------------------------------------------------
    bool isVisible() override;
    // The device context on the backing surface, recording no invalid area.
    DeviceContext* getDC() override;
    // Copies what the pass drew (its invalid area, or the whole surface) to
    // the screen and detaches the device context.
    void releaseDC(DeviceContext* dc) override;
    void setTitle(const char* title) override; // Mac Roman
    void setMenu(const HMenuBar&) override {}
    void setWindowIcon(AppModule*, int) override {}
    void setCursor(void* cursor) override;
    void resetCursor() override;
    void show(bool show) override;
    void activate() override;
    // Hides the window and disposes of it.
    void destroy() override;
    void minimize() override;
    void normalSize() override;
    bool isMinimized() override;
    void invalidate() override;
    void invalidateRect(const GP::Rect& rect) override;
    // Paints what is pending now.
    void update() override;
    // The bounding box of what waits to be painted.
    void getUpdateRect(GP::Rect& rect) override;
    void getRect(GP::Rect& rect, bool client) override;
    // Keeps the title bar on the screen.
    void setRect(const GP::Rect& rect, bool client) override;
    // Never moves the window back onto the screen.
    void setSize(const GP::Point& size, bool client) override;
    void getState(WindowState&) override {}
    void restoreState(const WindowState&) override {}
    void toScreen(GP::Point& point) override;
    void toScreen(GP::Rect& rect) override;
    // A pointer grab; releasing answers true when this part held one.
    void setMouseCapture() override;
    bool releaseMouseCapture() override;
    void setKeyFocus() override;
    bool releaseKeyFocus() override;
    void setFileProxy(const GP::FileName&) override {}
    void setModified(bool) override {}
    void acceptDropFormat(DragDropFormat format) override;
    void* getOSHandle() override;

    // The client area in client coordinates: (0, 0) to its size.
    void getDrawRect(GP::Rect& rect);

    // --- The window system's side -----------------------------------------
    WindowBase& getWindowObject() const override { return this->m_owner; }
    NativeWindow* getNative() const override { return m_pNative.get(); }
    // One event of a native window, with the call depth raised around it.
    bool onNativeEvent(NativeWindow& from, const NativeEvent& event) override;
    void disposeByPlatform() override;
    void closeByPlatform() override;
    // A floating window goes with its owner.
    void ownerGone() override;
    bool isInCall() const override { return this->getCallDepth() > 0; }

    bool isDisposed() const { return m_bDisposed; }
    // A part whose platform window could not be made or adopted: the window
    // object is left without a part and the part goes.
    static void abandon(WindowImplBase* part);

protected:
    // Adopts the native window; with receiveEvents it sends its events here.
    void adopt(std::unique_ptr<NativeWindow> native, bool receiveEvents = true);
    // Destroys the platform window (the host's window is never destroyed).
    virtual void dispose();
    // Ends the adoption after the platform window went: the window object
    // loses its part, the native window and the device context go, and the
    // part is marked disposed.
    virtual void platformWindowDisposed();
    // The destroyed event and the disposal, with the deletion that follows
    // when no call is running.
    void disposeNow();
    // Deletes a disposed part (and its window object when asked) once its
    // call depth is back at 0.
    static void deleteObjectIfRequested(WindowImplBase* part);

    virtual bool handleEvent(NativeWindow& from, const NativeEvent& event);
    virtual bool handleMouseEvent(const NativeEvent& event);
    virtual bool handleKeyboardEvent(const NativeEvent& event);
    virtual bool handleWindowEvent(const NativeEvent& event);
    bool handleMenuEvent(const NativeEvent& event);
    bool handleCommandEvent(const NativeEvent& event);
    bool handleDragEvent(const NativeEvent& event);

    // The event's point in the window's client coordinates.
    virtual GP::Point getEventPoint(const NativeEvent& event) const;
    // The window whose geometry the geometry operations read and change.
    virtual NativeWindow* getFrameWindow() const { return m_pNative.get(); }

    // The layer's button of a mouse event: the secondary and third buttons
    // give 2 and 4, a primary click with the control modifier (Super) 2.
    static uint32_t getMouseButton(const NativeEvent& event);
    // The key word (layout key code with the modifiers) of a key event and
    // its position key; 0xFFFFFFFF for a key the tables do not know.
    static uint32_t getKeyValues(const NativeEvent& event, uint32_t& positionKey);
    void updateCursor();
    // Asks the window for its size limits (1000009) and hands them to the
    // window manager.
    void applySizeLimits();
    // Moves the window so that its title bar lies on the screen.
    void constrainTitleBar();
    // Sets the rectangle without any constraint.
    void applyRect(const GP::Rect& rect, bool client);
    // How far [start, end) must move to lie within [low, high); a band
    // longer than the room keeps its start inside.
    static int32_t shiftIntoRange(int32_t start, int32_t end, int32_t low, int32_t high);

    std::unique_ptr<NativeWindow> m_pNative;
    WindowSystem* m_pSystem = nullptr;
    bool m_bDisposed = false;

private:
    bool sendMouseButton(const GP::Point& point, const NativeEvent& event, uint32_t action);
    void sendMouseMove(const NativeEvent& event);
    bool forwardDrag(const NativeEvent& event);
    uint32_t countClick(const NativeEvent& event);
    void addPending(const GP::Rect& rect);
    void schedulePaint();
    void cancelPaint();
    void paintPending();
    GP::Rect getSurfaceRect();
    void presentArea(const GP::Region* area);
    DeviceContext* beginPaint(const GP::Region* area);

    void* m_pCursor = nullptr;
    std::unique_ptr<DeviceContext> m_pDC;
    GP::Region m_pending;   // what waits to be painted
    GP::Region m_paintArea; // what the running paint draws
    bool m_bDragInstalled = false;
    bool m_bDragHighlight = false;
    bool m_bMenuOpeningHandled = false;
    bool m_bCaptured = false;
    uint32_t m_uLastPressTime = 0;
    uint32_t m_uLastPressButton = 0;
    uint32_t m_uClickCount = 0;
    GP::Point m_lastPress;
    MainLoopPosix* m_pPaintLoop = nullptr;
    MainLoopPosix::Id m_paintTimer = 0;
};

} // namespace DETAIL
} // namespace QZ::UIA
