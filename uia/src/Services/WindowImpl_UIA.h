// The platform part of a window object: every operation of a window is
// forwarded to it, and it turns what happens to the platform window into
// the window's events. The window system's parts (X11, headless) derive
// from it; the window object owns its part until the platform window is
// disposed, after which the part deletes itself once no call on it is
// running (its call depth is back at 0).
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"

#include <cstdint>

namespace QZ::GP {
struct Point;
struct Rect;
class Region;
class FileName;
} // namespace QZ::GP

namespace QZ::UIA {

class AppModule;
class DeviceContext;
class HMenuBar;
class WindowBase;
struct WindowState;
using DragDropFormat = uint32_t;

namespace DETAIL {

class WindowImpl {
public:
    explicit WindowImpl(WindowBase& owner) : m_owner(owner) {}
    virtual ~WindowImpl() = default;
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    virtual bool isVisible() = 0;
    virtual DeviceContext* getDC() = 0;
    virtual void releaseDC(DeviceContext* dc) = 0;
    virtual void setTitle(const char* title) = 0;
    virtual void setMenu(const HMenuBar& menu) = 0;
    virtual void setWindowIcon(AppModule* module, int icon) = 0;
    virtual void setCursor(void* cursor) = 0;
    virtual void resetCursor() = 0;
    virtual void show(bool show) = 0;
    virtual void activate() = 0;
    virtual void destroy() = 0;

    virtual void maximize() {}
    virtual void minimize() {}
    virtual void normalSize() {}
    // Asks the window for its ideal client size (event 1000010) and takes
    // it when answered; only in normal size.
    virtual void idealSize();
    virtual bool isMaximized() { return false; }
    virtual bool isMinimized() { return false; }
    virtual bool isNormalSize() { return !isMinimized() && !isMaximized(); }
    virtual bool isIdealSize();

    virtual void invalidate() = 0;
    virtual void invalidateRect(const GP::Rect& rect) = 0;
    // One invalidateRect per rectangle of the region; nothing when empty.
    virtual void invalidateRegion(const GP::Region& region);
    virtual void update() = 0;
    virtual void getUpdateRect(GP::Rect& rect) = 0;

    // Geometry in screen coordinates; client: the content area, else the
    // whole window with its frame.
    virtual void getRect(GP::Rect& rect, bool client) = 0;
    virtual void setRect(const GP::Rect& rect, bool client) = 0;
    virtual GP::Point getPosition(bool client);
    virtual void setPosition(const GP::Point& position, bool client);
    virtual GP::Point getSize(bool client);
    virtual void setSize(const GP::Point& size, bool client);
    virtual void getNormalSizeRect(GP::Rect& rect, bool client) { getRect(rect, client); }
    virtual void setNormalSizeRect(const GP::Rect& rect, bool client) { setRect(rect, client); }

    virtual void getState(WindowState& state) = 0;
    virtual void restoreState(const WindowState& state) = 0;
    // Client coordinates to screen coordinates, in place.
    virtual void toScreen(GP::Point& point) = 0;
    virtual void toScreen(GP::Rect& rect) = 0;
    virtual void setMouseCapture() = 0;
    // True when a capture was released.
    virtual bool releaseMouseCapture() = 0;
    virtual void setKeyFocus() = 0;
    virtual bool releaseKeyFocus() = 0;
    virtual void setFileProxy(const GP::FileName& name) = 0;
    virtual void setModified(bool modified) = 0;
    virtual void acceptDropFormat(DragDropFormat) {}

    // Routes an event the platform made for the window: drag and drop
    // first while a drag runs, then the window object, then (when asked and
    // unhandled) the application. True when handled.
    virtual bool sendEvent(uint32_t event, EventData* data, bool toApplication);

    // The platform window; null while there is none.
    virtual void* getOSHandle() = 0;

    WindowBase& getOwner() const { return m_owner; }
    void setDeleteWindowObject(bool deleteWindowObject) { m_bDeleteWindowObject = deleteWindowObject; }
    bool getDeleteWindowObject() const { return m_bDeleteWindowObject; }
    // Calls that may dispose of the platform window raise the depth for
    // their run; the part is never deleted while it is above 0.
    void enterCall() { ++m_nCallDepth; }
    void leaveCall() { --m_nCallDepth; }
    int32_t getCallDepth() const { return m_nCallDepth; }

protected:
    WindowBase& m_owner;
    bool m_bDeleteWindowObject = false;
    int32_t m_nCallDepth = 0;
};

} // namespace DETAIL
} // namespace QZ::UIA
