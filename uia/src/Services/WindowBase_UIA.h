// The base of every window object. A window object is an event target; all
// its operations are forwarded to its platform part (DETAIL::WindowImpl),
// which a create or attach operation makes. Without a platform part every
// operation is harmless and answers a default.
#pragma once

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/EventTarget_UIA.h"

#include <cstdint>

namespace QZ::GP {
struct Point;
struct Rect;
} // namespace QZ::GP

namespace QZ::UIA {

class AppModule;
class DeviceContext;
struct WindowState;
using DragDropFormat = uint32_t;

namespace DETAIL {
class WindowImpl;
} // namespace DETAIL

class WindowBase : public EventTarget {
public:
    // Creation parameters (WindowCreateData_UIA.h).
    struct CreateData;

    // The paint event's record (1000002): the device context to draw with,
    // valid while the event is handled.
    struct PaintEventData : EventData {
        explicit PaintEventData(DeviceContext* dc) : m_pDC(dc) {}
        DeviceContext* getDeviceContext() const { return m_pDC; }
        DeviceContext* m_pDC;
    };

    WindowBase() = default;
    // Destroys the platform window when there still is one.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    virtual void setCursor(void* cursor);
    virtual void resetCursor();

    void show(bool show);
    void activate();
    void destroy();
    bool isVisible() const;
    void invalidate();
    void invalidateRect(const GP::Rect& rect); // client coordinates
    void update();
    // False (and a zero rectangle) when nothing waits to be painted.
    bool getUpdateRect(GP::Rect& rect) const;

    void setRect(const GP::Rect& rect, bool client);
    void setSize(const GP::Point& size, bool client);
    void setPosition(const GP::Point& position, bool client);
    void getRect(GP::Rect& rect, bool client) const;   // zero without a platform part
    GP::Point getSize(bool client) const;              // (0, 0) without one
    GP::Point getPosition(bool client) const;          // (-1, -1) without one
    void toScreen(GP::Point& point) const;
    void toScreen(GP::Rect& rect) const;

    void setMouseCapture();
    bool releaseMouseCapture();
    static bool isMouseCaptured() { return s_bMouseCaptured; }
    void setKeyFocus();
    bool releaseKeyFocus();
    void acceptDropFormat(DragDropFormat format);

    DeviceContext* getDC();
    void releaseDC(DeviceContext* dc);
    void setTitle(const char* title);
    void setWindowIcon(AppModule* module, int icon);

    void getState(WindowState& state) const;
    void restoreState(const WindowState& state);

    void setAutoDelete(bool autoDelete);
    bool getAutoDelete() const { return m_bAutoDelete; }
    void* getOSHandle() const;
    bool isNull() const { return m_pImpl == nullptr; }

    // The platform part's side: it stores itself when it is made and clears
    // the pointer when the platform window is disposed; it writes the
    // parent when it creates the platform window.
    DETAIL::WindowImpl* getImpl() const { return m_pImpl; }
    void setImpl(DETAIL::WindowImpl* impl) { m_pImpl = impl; }
    WindowBase* getParent() const { return m_pParent; }
    void setParent(WindowBase* parent) { m_pParent = parent; }

    static bool s_bMouseCaptured;

protected:
    DETAIL::WindowImpl* m_pImpl = nullptr;
    WindowBase* m_pParent = nullptr;
    bool m_bAutoDelete = false;
};

} // namespace QZ::UIA
