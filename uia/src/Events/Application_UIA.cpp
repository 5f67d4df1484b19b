/*
 * Routes events, timers, accelerators and quitting for the application object, leaving the
 * platform side to m_pImpl. Events enter through sendEvent or sendWndEvent, pass onWndEvent and
 * end in onEvent, which picks out the quit command. Timer subscriptions form a linked list sorted
 * by priority: the first one installs the master timer, processTimer walks the list, and removing
 * the last one takes the timer away. A subscription may be ended during its own tick, so its node
 * is then only marked and freed later.
 */
#include "uia/src/Events/Application_UIA.h"

#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/EventTimerSubscription_UIA.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Events/ImplApplication_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"
#include "uia/src/Services/MainWindow_UIA.h"
#include "uia/src/Services/WindowPlatform_UIA.h"

namespace QZ::UIA {

using DETAIL::EventTimerSubscription;

int Application::s_argc = 0;
char** Application::s_argv = nullptr;
bool Application::s_bProcessCommandLineArguments = false;

namespace {

// Raises a subscription's busy count for the run of its tick.
class tBusyTick {
public:
    // A count and not a flag, because a handler that runs a nested loop can be ticked again: the
    // count then goes 1, 2, 1, 0, and only at 0 may processTimer free the node.
    explicit tBusyTick(EventTimerSubscription& s) : m_s(s) { ++m_s.busyCount; }
    ~tBusyTick() { --m_s.busyCount; }
    tBusyTick(const tBusyTick&) = delete;
    tBusyTick& operator=(const tBusyTick&) = delete;

private:
    EventTimerSubscription& m_s;
};

} // namespace

// m_pImpl is the first member built, so the constructor behind it gets a pointer to an application
// whose other members do not exist yet.
Application::Application() : m_pImpl(std::make_unique<DETAIL::ImplApplication>(this)) {}

Application::~Application()
{
    // Goes first, so that no master tick walks the list while it is being freed.
    m_pImpl->deinstallMasterTimer();
    for (EventTimerSubscription* s = m_pFirstTimer; s;) {
        EventTimerSubscription* next = s->pNext;
        delete s;
        s = next;
    }
}

Application* Application::getApplication()
{
    AppModule* module = AppModule::getCurrentModule();
    return module ? module->getApplication() : nullptr;
}

bool Application::init()
{
    return true;
}

void Application::deInit(bool)
{
    m_accelerators.clear();
    m_pImpl->deinstallMasterTimer();
}

void Application::preprocessURLorPath(std::string&, bool) {}

bool Application::sendEvent(uint32_t event, EventData* data)
{
    return onWndEvent(event, data, WndEventExtra{m_pMainWindow});
}

bool Application::sendWndEvent(uint32_t event, EventData* data, const WndEventExtra& extra)
{
    return onWndEvent(event, data, extra);
}

bool Application::onWndEvent(uint32_t event, EventData* data, const WndEventExtra&)
{
    return onEvent(event, data);
}

bool Application::onEvent(uint32_t event, EventData* data)
{
    if (event == eEvtCommand && data && static_cast<CommandEventData*>(data)->command == fourCC("quit"))
        return runQuitCommand();
    return EventTarget::onEvent(event, data);
}

// The query goes through the virtual onEvent, so a derived application can refuse by clearing
// allowed; the command still counts as handled, but nothing closes. Otherwise the main window is
// destroyed before the quit flag is set.
bool Application::runQuitCommand()
{
    BoolQueryEventData query;
    onEvent(eEvtQuitQuery, &query);
    if (!query.allowed)
        return true;
    if (m_pMainWindow)
        m_pMainWindow->destroy();
    quit();
    return true;
}

bool Application::postCommandExecuteEvent(int32_t command)
{
    return m_pImpl->postCommandExecuteEvent(command);
}

void Application::setMasterTimerTimeout(int32_t ms)
{
    // Each tick subtracts the period from the remaining times, so it must not change while
    // subscriptions are counting down.
    if (ms > 0 && !m_pFirstTimer)
        m_nMasterPeriod = ms;
}

HEventTimer Application::subscribeEventTimer(EventTarget* target, int32_t period, int32_t priority)
{
    auto* s = new EventTimerSubscription;
    s->period = period;
    s->remaining = period;
    s->priority = priority;
    s->target = target;

    const bool wasEmpty = m_pFirstTimer == nullptr;
    // Falling priority; equal priorities keep the order of subscribing.
    EventTimerSubscription* before = m_pFirstTimer;
    // With priorities 5 and 3 in the list, a new 3 passes both and goes to the tail, while a new 4
    // stops at the 3 and lands between them.
    while (before && before->priority >= priority)
        before = before->pNext;
    if (before) {
        s->pNext = before;
        s->pPrev = before->pPrev;
        (before->pPrev ? before->pPrev->pNext : m_pFirstTimer) = s;
        before->pPrev = s;
    } else {
        s->pPrev = m_pLastTimer;
        (m_pLastTimer ? m_pLastTimer->pNext : m_pFirstTimer) = s;
        m_pLastTimer = s;
    }
    if (wasEmpty)
        m_pImpl->installMasterTimer();
    return s;
}

void Application::unlinkSubscription(EventTimerSubscription* s)
{
    (s->pPrev ? s->pPrev->pNext : m_pFirstTimer) = s->pNext;
    (s->pNext ? s->pNext->pPrev : m_pLastTimer) = s->pPrev;
    delete s;
}

void Application::removeMasterTimerWhenIdle()
{
    if (!m_pFirstTimer)
        m_pImpl->deinstallMasterTimer();
}

void Application::unsubscribeEventTimer(HEventTimer timer)
{
    if (!timer)
        return;
    // A marked node stays in the list, so the call below leaves the master timer installed until
    // processTimer has unlinked the node.
    if (timer->busyCount > 0)
        timer->unsubscribeRequested = true; // the running tick finishes first
    else
        unlinkSubscription(timer);
    removeMasterTimerWhenIdle();
}

bool Application::holdsEventTimer(HEventTimer timer) const
{
    for (const EventTimerSubscription* s = m_pFirstTimer; s; s = s->pNext)
        if (s == timer)
            return true;
    return false;
}

EventTarget* Application::getEventTimerTarget(HEventTimer timer) const
{
    // The list is searched before the handle is read, so a handle that is not found is compared
    // but not dereferenced.
    return holdsEventTimer(timer) ? timer->target : nullptr;
}

bool Application::isMasterTimerInstalled() const
{
    return m_pImpl->isMasterTimerInstalled();
}

void Application::processTimer()
{
    for (EventTimerSubscription* s = m_pFirstTimer; s;) {
        tickSubscription(*s);
        // Taken after the tick, so that subscriptions inserted behind this
        // one during the tick are reached in this pass.
        EventTimerSubscription* next = s->pNext;
        // In a nested pass the outer tick still holds the count above 0, so the node is left to
        // the outer pass, which has yet to read its pNext.
        if (s->unsubscribeRequested && s->busyCount <= 0) {
            unlinkSubscription(s);
            removeMasterTimerWhenIdle();
        }
        s = next;
    }
}

void Application::tickSubscription(EventTimerSubscription& s)
{
    // A subscription whose end was asked for (its tick still runs further up
    // the stack, in a nested loop) gets no more ticks.
    if (s.unsubscribeRequested)
        return;
    tBusyTick busy(s);
    // With a period of 100 and a master period of 40, remaining goes 100, 60, 20, -20: the event
    // is sent at the third tick, after about 120 ms.
    s.remaining -= m_nMasterPeriod;
    if (s.remaining > 0)
        return;
    // An expiry between two master ticks is sent late, and the period starts
    // again from this tick.
    s.remaining = s.period;
    TimerEventData data;
    data.timer = &s;
    data.period = s.period;
    s.target->sendEvent(eEvtTimer, &data);
}

void Application::addAccelerator(uint32_t key, int32_t command)
{
    m_accelerators[key] = command;
}

int32_t Application::removeAccelerator(uint32_t key)
{
    auto found = m_accelerators.find(key);
    if (found == m_accelerators.end())
        return 0;
    const int32_t command = found->second;
    m_accelerators.erase(found);
    return command;
}

int32_t Application::findAccelerator(uint32_t key) const
{
    auto found = m_accelerators.find(key);
    return found == m_accelerators.end() ? 0 : found->second;
}

void Application::addAccelerators(HMenu menu)
{
    if (Application* app = getApplication())
        app->m_pImpl->initAccelerators(menu);
}

void Application::quit()
{
    // Set before m_pImpl is told, so that the flag already reads true there.
    m_bQuit = true;
    m_pImpl->onQuitFlagSet();
}

void Application::run()
{
    m_pImpl->init();
    m_pImpl->runLoop();
    m_pImpl->deInit();
}

// Keeps only the pointers: the array and its strings must stay valid until parseCommandLine has
// run.
void Application::setCommandLineArguments(int argc, char** argv)
{
    s_argc = argc;
    s_argv = argv;
}

void Application::setEnableCommandLineArgumentsProcessing(bool enable)
{
    s_bProcessCommandLineArguments = enable;
}

void Application::parseCommandLine(CommandLineInfo& info)
{
    if (s_bProcessCommandLineArguments) {
        // For "prog -v a.txt" the info gets "-v" as a flag, dash included, and then "a.txt" as the
        // last parameter.
        for (int i = 1; i < s_argc; ++i)
            info.parseParam(s_argv[i], s_argv[i][0] == '-', i == s_argc - 1);
    } else if (!DETAIL::ImplApplication::s_strOpenFileName.empty()) {
        info.parseParam(DETAIL::ImplApplication::s_strOpenFileName.c_str(), false, true);
    }
}

uint32_t Application::getSyncModifierKeys()
{
    DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get();
    return platform ? platform->getModifierKeys() & eModAll : 0;
}

uint32_t Application::getSyncMouseButtons()
{
    DETAIL::WindowPlatform* platform = DETAIL::WindowPlatform::get();
    return platform ? platform->getMouseButtons() : 0;
}

} // namespace QZ::UIA
