#include "uia/src/Events/EventTarget_UIA.h"

#include "uia/src/Events/Application_UIA.h"

namespace QZ::UIA {

bool EventTarget::sendEvent(uint32_t event, EventData* data)
{
    return onEvent(event, data);
}

bool EventTarget::onEvent(uint32_t, EventData*)
{
    return false;
}

HEventTimer EventTarget::setEventTimer(int32_t period, int32_t priority)
{
    Application* app = Application::getApplication();
    if (!app)
        return nullptr;
    if (period == 0)
        period = app->getMasterTimerTimeout();
    return app->subscribeEventTimer(this, period, priority);
}

void EventTarget::killEventTimer(HEventTimer timer)
{
    Application* app = Application::getApplication();
    // Only a handle that the application still holds is looked at, so a
    // stale handle is as harmless as a foreign one.
    if (!timer || !app || !app->holdsEventTimer(timer) || app->getEventTimerTarget(timer) != this)
        return;
    app->unsubscribeEventTimer(timer);
}

} // namespace QZ::UIA
