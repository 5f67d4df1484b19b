/*
 * Forwards window operations to the platform part behind m_pImpl and supplies a neutral answer
 * when there is none. The part can vanish during a call, since disposing the platform window
 * clears m_pImpl, so the pointer is tested anew in each operation. The only state shared by all
 * windows is the mouse capture flag.
 */
#include "uia/src/Services/WindowBase_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/WindowImpl_UIA.h"
#include "uia/src/Services/WindowState_UIA.h"

namespace QZ::UIA {

bool WindowBase::s_bMouseCaptured = false;

WindowBase::~WindowBase()
{
    if (m_pImpl)
        m_pImpl->destroy();
}

void WindowBase::setCursor(void* cursor)
{
    if (m_pImpl)
        m_pImpl->setCursor(cursor);
}

void WindowBase::resetCursor()
{
    if (m_pImpl)
        m_pImpl->resetCursor();
}

void WindowBase::show(bool show)
{
    if (m_pImpl)
        m_pImpl->show(show);
}

void WindowBase::activate()
{
    if (m_pImpl)
        m_pImpl->activate();
}

void WindowBase::destroy()
{
    // WindowImplBase clears m_pImpl on this path and deletes this object too when automatic
    // deletion was requested, so nothing may touch members after the call.
    if (m_pImpl)
        m_pImpl->destroy();
}

bool WindowBase::isVisible() const
{
    return m_pImpl && m_pImpl->isVisible();
}

void WindowBase::invalidate()
{
    if (m_pImpl)
        m_pImpl->invalidate();
}

void WindowBase::invalidateRect(const GP::Rect& rect)
{
    if (m_pImpl)
        m_pImpl->invalidateRect(rect);
}

void WindowBase::update()
{
    // Paints the waiting area now instead of leaving it to the paint timer of the main loop.
    if (m_pImpl)
        m_pImpl->update();
}

bool WindowBase::getUpdateRect(GP::Rect& rect) const
{
    if (!m_pImpl) {
        rect = GP::Rect();
        return false;
    }
    // The part reports only a rectangle; the result is derived from it, so an empty one means that
    // nothing waits.
    m_pImpl->getUpdateRect(rect);
    return !rect.isEmpty();
}

void WindowBase::setRect(const GP::Rect& rect, bool client)
{
    if (m_pImpl)
        m_pImpl->setRect(rect, client);
}

void WindowBase::setSize(const GP::Point& size, bool client)
{
    if (m_pImpl)
        m_pImpl->setSize(size, client);
}

void WindowBase::setPosition(const GP::Point& position, bool client)
{
    if (m_pImpl)
        m_pImpl->setPosition(position, client);
}

void WindowBase::getRect(GP::Rect& rect, bool client) const
{
    if (m_pImpl)
        m_pImpl->getRect(rect, client);
    else
        rect = GP::Rect();
}

GP::Point WindowBase::getSize(bool client) const
{
    return m_pImpl ? m_pImpl->getSize(client) : GP::Point(0, 0);
}

GP::Point WindowBase::getPosition(bool client) const
{
    return m_pImpl ? m_pImpl->getPosition(client) : GP::Point(-1, -1);
}

void WindowBase::toScreen(GP::Point& point) const
{
    // Without a part the point keeps its client coordinates, and the caller gets no sign of it.
    if (m_pImpl)
        m_pImpl->toScreen(point);
}

void WindowBase::toScreen(GP::Rect& rect) const
{
    if (m_pImpl)
        m_pImpl->toScreen(rect);
}

void WindowBase::setMouseCapture()
{
    if (!m_pImpl)
        return;
    s_bMouseCaptured = true;
    m_pImpl->setMouseCapture();
}

bool WindowBase::releaseMouseCapture()
{
    // The shared flag falls only when this window's part really held the capture; a release by
    // another window leaves it set.
    if (!m_pImpl || !m_pImpl->releaseMouseCapture())
        return false;
    s_bMouseCaptured = false;
    return true;
}

void WindowBase::setKeyFocus()
{
    if (m_pImpl)
        m_pImpl->setKeyFocus();
}

bool WindowBase::releaseKeyFocus()
{
    return m_pImpl && m_pImpl->releaseKeyFocus();
}

void WindowBase::acceptDropFormat(DragDropFormat format)
{
    if (m_pImpl)
        m_pImpl->acceptDropFormat(format);
}

DeviceContext* WindowBase::getDC()
{
    // Pair each successful call with releaseDC: that is where WindowImplBase presents the drawing
    // and detaches the surface.
    return m_pImpl ? m_pImpl->getDC() : nullptr;
}

void WindowBase::releaseDC(DeviceContext* dc)
{
    if (m_pImpl)
        m_pImpl->releaseDC(dc);
}

void WindowBase::setTitle(const char* title)
{
    if (m_pImpl)
        m_pImpl->setTitle(title);
}

void WindowBase::setWindowIcon(AppModule* module, int icon)
{
    if (m_pImpl)
        m_pImpl->setWindowIcon(module, icon);
}

void WindowBase::getState(WindowState& state) const
{
    // Reset first, so that the caller's old values do not survive when there is no part to fill
    // them in.
    state = WindowState();
    if (m_pImpl)
        m_pImpl->getState(state);
}

void WindowBase::restoreState(const WindowState& state)
{
    if (m_pImpl)
        m_pImpl->restoreState(state);
}

void WindowBase::setAutoDelete(bool autoDelete)
{
    // Remembered here for getAutoDelete even without a part; an existing part is told separately
    // because it carries out the deletion.
    m_bAutoDelete = autoDelete;
    if (m_pImpl)
        m_pImpl->setDeleteWindowObject(autoDelete);
}

void* WindowBase::getOSHandle() const
{
    return m_pImpl ? m_pImpl->getOSHandle() : nullptr;
}

} // namespace QZ::UIA
