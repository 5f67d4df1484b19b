/*
 * Runs the editor's child window inside a window that belongs to the host. attachToHost adopts the
 * host's window first and then creates the child from its client rectangle; the geometry methods
 * convert between the two by the plug-in origin. Host resizes arrive in handleEvent and re-place
 * the child, while sizes the editor wants go out through setSize to the notifier. Both ways start
 * from childRect, so the origin has to be current before either runs.
 */
#include "uia/src/Services/RTASWindowImpl_UIA.h"

#include "rtas/Notifier_RTAS.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Services/NativeEvent_UIA.h"
#include "uia/src/Services/NativeWindowSpec_UIA.h"
#include "uia/src/Services/RTASWindow_UIA.h"
#include "uia/src/Services/WindowSystem_UIA.h"

namespace QZ::UIA::DETAIL {

namespace {

// Command+Control and Command+Control+Option clicks: the host's own.
constexpr uint32_t kHostClickModifiers[] = {eModCommand | eModControl, eModCommand | eModControl | eModOption};

} // namespace

RTASWindowImpl::RTASWindowImpl(RTASWindow& owner, void* hostWindow)
    : WindowImplPlugin(owner)
    , m_pHostWindow(hostWindow)
{
}

bool RTASWindowImpl::attachToHost(const GP::Point& size)
{
    WindowSystem* system = WindowSystem::get();
    m_pHost = (system && m_pHostWindow) ? system->adoptWindow(m_pHostWindow) : nullptr;
    if (!m_pHost)
        return false;
    // From here on a host resize can arrive before the child exists; placeChild checks both
    // windows and ignores it.
    m_pHost->setListener(this);
    NativeWindowSpec spec;
    spec.type = NativeWindowSpec::eChild;
    spec.decorations = 0;
    spec.parentHandle = m_pHostWindow;
    spec.clientRect = childRect();
    // Made at the editor's size when it is known, so that the first paint
    // fills the whole editor even before the host follows the size.
    if (size.x > 0 && size.y > 0)
        spec.clientRect = GP::Rect(spec.clientRect.x1, spec.clientRect.y1, spec.clientRect.x1 + size.x,
                                   spec.clientRect.y1 + size.y);
    adopt(system->createWindow(spec));
    if (!m_pNative)
        return false;
    m_pNative->show(true);
    return true;
}

// Moves only the top-left corner, so the child grows by the origin: a host area from (0, 0) to
// (400, 300) with origin (10, 20) gives (-10, -20) to (400, 300), which is 410 by 320. Reads
// m_pHost unchecked, so the caller must have one.
GP::Rect RTASWindowImpl::childRect() const
{
    GP::Rect rect = m_pHost->getClientRect();
    rect.x1 -= m_windowOrigin.x;
    rect.y1 -= m_windowOrigin.y;
    return rect;
}

void RTASWindowImpl::placeChild()
{
    if (m_pHost && m_pNative)
        m_pNative->setClientRect(childRect());
}

void RTASWindowImpl::setPluginOffset(const GP::Point& offset)
{
    m_mouseOffset = offset;
    // Must change before placeChild, which computes the child's rectangle from it.
    m_windowOrigin = offset;
    placeChild();
}

void RTASWindowImpl::destroy()
{
    disposeNow();
}

void RTASWindowImpl::dispose()
{
    // The child lies inside the host's window, so it goes before the adopted parent.
    m_pNative.reset();
    m_pHost.reset();
}

bool RTASWindowImpl::handleEvent(NativeWindow& from, const NativeEvent& event)
{
    if (&from != m_pHost.get())
        return WindowImplPlugin::handleEvent(from, event);
    if (event.kind == NativeEvent::eResized)
        placeChild();
    else if (event.kind == NativeEvent::eDestroyed)
        disposeNow();
    return false;
}

bool RTASWindowImpl::sendEvent(uint32_t event, EventData* data, bool toApplication)
{
    if (event == eEvtMouseButton && data) {
        const uint32_t modifiers = static_cast<MouseButtonEventData*>(data)->modifiers;
        // The match is exact: one more modifier bit equals neither entry, and the click goes on to
        // the base class.
        for (uint32_t hostClick : kHostClickModifiers)
            if (modifiers == hostClick)
                return false;
    }
    return WindowImplPlugin::sendEvent(event, data, toApplication);
}

void RTASWindowImpl::getRect(GP::Rect& rect, bool client)
{
    WindowImplPlugin::getRect(rect, client);
    if (client) {
        rect.x1 += m_windowOrigin.x;
        rect.y1 += m_windowOrigin.y;
    }
}

GP::Point RTASWindowImpl::getPosition(bool client)
{
    GP::Rect rect;
    WindowImplPlugin::getRect(rect, client);
    return client ? GP::Point(rect.x1 + m_windowOrigin.x, rect.y1 + m_windowOrigin.y) : rect.getTopLeft();
}

GP::Point RTASWindowImpl::getSize(bool client)
{
    GP::Rect rect;
    // The base version is called on purpose, because the override has already added the origin to
    // the corner.
    WindowImplPlugin::getRect(rect, client);
    const GP::Point size(rect.getWidth(), rect.getHeight());
    return client ? GP::Point(size.x + m_windowOrigin.x, size.y + m_windowOrigin.y) : size;
}

void RTASWindowImpl::setPosition(const GP::Point& position, bool client)
{
    if (client)
        setPluginOffset(position); // nothing moves but where the editor draws
    else
        WindowImplPlugin::setPosition(position, false);
}

void RTASWindowImpl::setRect(const GP::Rect& rect, bool client)
{
    if (client)
        setPluginOffset(GP::Point(0, 0)); // renewed from the host window's top-left
    else
        WindowImplPlugin::setRect(rect, false);
}

void RTASWindowImpl::setSize(const GP::Point& size, bool client)
{
    // The inverse of getSize: with origin (10, 20), a client size of 410 by 320 asks the host for
    // 400 by 300.
    const GP::Point target = client ? GP::Point(size.x - m_windowOrigin.x, size.y - m_windowOrigin.y) : size;
    // An unchanged size ends here, so a repeated call does not notify the host again.
    if (getSize(client) == size)
        return;
    WindowImplPlugin::setSize(target, client);
    // The child takes the new size at once: a paint before the host's
    // window reports its new size already covers the whole editor.
    if (client && m_pHost && m_pNative) {
        const GP::Rect child = childRect();
        m_pNative->setClientRect(GP::Rect(child.x1, child.y1, child.x1 + size.x, child.y1 + size.y));
    }
    if (m_pNotifier)
        m_pNotifier->onWindowSizeChanged(target);
}

} // namespace QZ::UIA::DETAIL
