/*
 * Carries out window operations on records kept by the headless window system. Nearly every method
 * looks its record up again by handle, so a window that has gone yields empty values or no effect
 * instead of a dangling pointer. For a foreign window, one this object does not own, the title,
 * size limits, visibility and minimized state are left alone, while cursor, pointer grab, drop
 * state and presented areas are still recorded.
 */
#include "uia/src/Headless/NativeWindowHeadless_UIA.h"

#include "uia/src/Headless/WindowSystemHeadless_UIA.h"

namespace QZ::UIA::DETAIL {

NativeWindowHeadless::NativeWindowHeadless(WindowSystemHeadless& system, void* handle, bool foreign)
    : m_system(system)
    , m_pHandle(handle)
    , m_bForeign(foreign)
{
}

NativeWindowHeadless::~NativeWindowHeadless()
{
    // Done for foreign windows too, and before the handle's window is destroyed. Only an own
    // window is destroyed here; a foreign one stays.
    m_system.forget(*this);
    if (!m_bForeign)
        m_system.destroyWindow(m_pHandle);
}

GP::Rect NativeWindowHeadless::getClientRect()
{
    const WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    return window ? window->clientRect : GP::Rect();
}

NativeWindow::tFrameExtents NativeWindowHeadless::getFrameExtents()
{
    const WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    return window ? window->extents : tFrameExtents();
}

void NativeWindowHeadless::setClientRect(const GP::Rect& rect)
{
    m_system.resize(m_pHandle, rect);
}

void NativeWindowHeadless::setSizeLimits(const GP::Point& minimum, const GP::Point& maximum)
{
    // Only stores the limits; the current size is not adjusted here.
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle); window && !m_bForeign) {
        window->minimumSize = minimum;
        window->maximumSize = maximum;
    }
}

void NativeWindowHeadless::show(bool show)
{
    if (!m_bForeign)
        m_system.setShown(m_pHandle, show);
}

bool NativeWindowHeadless::isShown()
{
    const WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    return window && window->shown;
}

void NativeWindowHeadless::setMinimized(bool minimized)
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle); window && !m_bForeign)
        window->minimized = minimized;
}

bool NativeWindowHeadless::isMinimized()
{
    const WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    return window && window->minimized;
}

void NativeWindowHeadless::activate()
{
    // A hidden or foreign window is not activated; setKeyFocus(true) makes neither check.
    if (!m_bForeign && isShown())
        m_system.setFocus(m_pHandle);
}

void NativeWindowHeadless::setKeyFocus(bool take)
{
    if (take) {
        m_system.setFocus(m_pHandle);
        return;
    }
    // Without this check, giving up a focus that is not held would take it away from another
    // window.
    if (!hasKeyFocus())
        return;
    const WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    // The focus falls back to the parent, or to no window when the record is gone.
    m_system.setFocus(window ? window->parent : nullptr);
}

bool NativeWindowHeadless::hasKeyFocus()
{
    return m_system.getFocusWindow() == m_pHandle;
}

void NativeWindowHeadless::setTitle(const std::string& utf8)
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle); window && !m_bForeign)
        window->title = utf8;
}

void NativeWindowHeadless::setCursor(void* cursor)
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle))
        window->cursor = cursor;
}

void NativeWindowHeadless::setPointerGrab(bool grab)
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle))
        window->grabbed = grab;
}

Picture* NativeWindowHeadless::getSurface()
{
    WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle);
    // The pointer leads into the window's record, so it must not be used after that record is
    // destroyed.
    return window && !m_bForeign ? &window->surface : nullptr;
}

void NativeWindowHeadless::present(const GP::Rect* rects, size_t count)
{
    // Areas are appended to those of earlier calls, in order, so the list grows with each call; a
    // count of 0 adds nothing.
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle))
        window->presented.insert(window->presented.end(), rects, rects + count);
}

void NativeWindowHeadless::acceptDrops()
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle))
        window->acceptsDrops = true;
}

void NativeWindowHeadless::showDropHighlight(bool show)
{
    if (WindowSystemHeadless::tWindow* window = m_system.findWindow(m_pHandle))
        window->dropHighlight = show;
}

} // namespace QZ::UIA::DETAIL
