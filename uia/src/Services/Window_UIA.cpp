/*
 * Passes window calls on to the platform side and gives harmless answers when that side is absent.
 * The instance methods go to m_pImpl: without it, commands do nothing and state queries return
 * false. The static functions instead ask for the current WindowPlatform on each call, and
 * s_bGlobalInit pairs one globalInit with one globalDeinit.
 */
#include "uia/src/Services/Window_UIA.h"

#include "gp/src/Common/Point_GP.h"
#include "gp/src/Common/Rect_GP.h"
#include "uia/src/Services/WindowImpl_UIA.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

namespace QZ::UIA {

bool Window::s_bGlobalInit = false;

void Window::maximize()
{
    if (m_pImpl)
        m_pImpl->maximize();
}

void Window::minimize()
{
    if (m_pImpl)
        m_pImpl->minimize();
}

void Window::normalSize()
{
    if (m_pImpl)
        m_pImpl->normalSize();
}

void Window::idealSize()
{
    if (m_pImpl)
        m_pImpl->idealSize();
}

bool Window::isMaximized() const
{
    // Without a platform part all four state queries are false together, so a false here does not
    // imply that another state holds.
    return m_pImpl && m_pImpl->isMaximized();
}

bool Window::isMinimized() const
{
    return m_pImpl && m_pImpl->isMinimized();
}

bool Window::isNormalSize() const
{
    return m_pImpl && m_pImpl->isNormalSize();
}

bool Window::isIdealSize() const
{
    return m_pImpl && m_pImpl->isIdealSize();
}

void Window::setNormalSizeRect(const GP::Rect& rect, bool client)
{
    if (m_pImpl)
        m_pImpl->setNormalSizeRect(rect, client);
}

void Window::getNormalSizeRect(GP::Rect& rect, bool client) const
{
    if (m_pImpl)
        m_pImpl->getNormalSizeRect(rect, client);
    else
        rect = GP::Rect();
}

void Window::setFileProxy(const GP::FileName& name)
{
    if (m_pImpl)
        m_pImpl->setFileProxy(name);
}

void Window::setModified(bool modified)
{
    if (m_pImpl)
        m_pImpl->setModified(modified);
}

bool Window::globalInit()
{
    if (!s_bGlobalInit) {
        // Set before the platform is called, so a nested or repeated call skips the block.
        s_bGlobalInit = true;
        if (DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get())
            platform->globalInit();
    }
    return true;
}

void Window::globalDeinit()
{
    // A second call, or one without a globalInit before it, never reaches the platform.
    if (!s_bGlobalInit)
        return;
    s_bGlobalInit = false;
    if (DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get())
        platform->globalDeinit();
}

GP::Point Window::getMaxClientRectSize()
{
    DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get();
    return platform ? platform->getMaxClientRectSize() : GP::Point(0, 0);
}

} // namespace QZ::UIA
