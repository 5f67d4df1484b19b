/*
 * Routes the main window's events between the application and the base window. Destruction first
 * makes the application quit and then goes on to the base class, a close query is answered by the
 * application's quit query, and events 1300 to 1399 go to the application alone. The rest fall
 * through to Window.
 */
#include "uia/src/Services/MainWindow_UIA.h"

#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/WindowImpl_UIA.h"

namespace QZ::UIA {

namespace {

// Keeps the platform part alive while the application handles an event of
// the window (the handler may destroy the window).
class tCallDepthRaiser {
public:
    explicit tCallDepthRaiser(DETAIL::WindowImpl* impl) : m_pImpl(impl)
    {
        if (m_pImpl)
            m_pImpl->enterCall();
    }
    ~tCallDepthRaiser()
    {
        if (m_pImpl)
            m_pImpl->leaveCall();
    }
    tCallDepthRaiser(const tCallDepthRaiser&) = delete;
    tCallDepthRaiser& operator=(const tCallDepthRaiser&) = delete;

private:
    // A copy of the pointer, so leaveCall reaches the same object that enterCall did.
    DETAIL::WindowImpl* m_pImpl;
};

} // namespace

bool MainWindow::sendToApplication(uint32_t event, EventData* data)
{
    Application* app = Application::getApplication();
    if (!app)
        return false;
    tCallDepthRaiser raiser(m_pImpl);
    return app->sendWndEvent(event, data, Application::WndEventExtra{this});
}

bool MainWindow::onEvent(uint32_t event, EventData* data)
{
    if (event == eEvtWindowDestroyed) {
        if (Application* app = Application::getApplication()) {
            tCallDepthRaiser raiser(m_pImpl);
            app->quit();
        }
        return Window::onEvent(event, data);
    }
    if (event == eEvtCloseQuery) {
        BoolQueryEventData quitQuery;
        sendToApplication(eEvtQuitQuery, &quitQuery);
        // Without an application the query is not sent, and allowed keeps the value
        // BoolQueryEventData starts with.
        static_cast<BoolQueryEventData*>(data)->allowed = quitQuery.allowed;
        return true;
    }
    if (event >= 1300 && event <= 1399)
        return sendToApplication(event, data);
    return Window::onEvent(event, data);
}

} // namespace QZ::UIA
