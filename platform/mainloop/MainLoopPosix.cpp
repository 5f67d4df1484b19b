#include "platform/mainloop/MainLoopPosix.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

namespace QZ::UIA::DETAIL {

namespace {

std::atomic<MainLoopPosix*> s_pMainLoop{nullptr};

// Never destroyed: objects with static storage that were made before it (a
// plug-in's application module, destroyed at the host's exit) remove their
// timers and handlers from it while the process ends.
MainLoopPosix& defaultMainLoop()
{
    static MainLoopPosix* const s_pLoop = new MainLoopPosix;
    return *s_pLoop;
}

} // namespace

MainLoopPosix::MainLoopPosix(MainLoopClockPosix* clock)
{
    if (!clock) {
        m_pOwnClock = std::make_unique<MainLoopClockPosix>();
        clock = m_pOwnClock.get();
    }
    m_pClock = clock;
    // Without an eventfd posts are still queued; they are then handled at
    // the next round that something else wakes.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

MainLoopPosix::~MainLoopPosix()
{
    // A loop that goes while it is the process's main loop hands the place
    // back to the default one.
    MainLoopPosix* self = this;
    s_pMainLoop.compare_exchange_strong(self, nullptr);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

MainLoopPosix::Id MainLoopPosix::installHandler(uint32_t eventClass, uint32_t eventKind, EventHandler handler)
{
    const Id id = ++m_lastId;
    m_handlers.push_back({id, eventClass, eventKind, std::move(handler)});
    return id;
}

void MainLoopPosix::removeHandler(Id handler)
{
    std::erase_if(m_handlers, [handler](const tHandler& h) { return h.id == handler; });
}

bool MainLoopPosix::sendEvent(const PlatformEventPosix& event)
{
    // Handlers may install or remove handlers while they run: walk a list of
    // the ids that match now and call each one that is still installed.
    std::vector<Id> chain;
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        if (it->eventClass == event.eventClass && it->eventKind == event.eventKind)
            chain.push_back(it->id);
    for (Id id : chain) {
        auto found = std::find_if(m_handlers.begin(), m_handlers.end(), [id](const tHandler& h) { return h.id == id; });
        if (found == m_handlers.end())
            continue;
        EventHandler handler = found->handler; // the handler may remove itself
        if (handler(event))
            return true;
    }
    return false;
}

void MainLoopPosix::postEvent(const PlatformEventPosix& event)
{
    {
        std::lock_guard<std::mutex> guard(m_postLock);
        m_posts.push_back(event);
    }
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        // A full counter (never in practice) still leaves the loop awake.
        [[maybe_unused]] ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

size_t MainLoopPosix::getPendingPostCount() const
{
    std::lock_guard<std::mutex> guard(m_postLock);
    return m_posts.size();
}

MainLoopPosix::Id MainLoopPosix::addTimer(uint64_t delay, uint64_t period, TimerCallback callback)
{
    const Id id = ++m_lastId;
    m_timers[id] = {m_pClock->now() + delay, period, false, std::move(callback)};
    return id;
}

void MainLoopPosix::removeTimer(Id timer)
{
    m_timers.erase(timer);
}

bool MainLoopPosix::hasTimer(Id timer) const
{
    return m_timers.count(timer) != 0;
}

bool MainLoopPosix::addDescriptor(int fd, short events, DescriptorCallback callback)
{
    if (fd < 0 || m_descriptors.count(fd))
        return false;
    m_descriptors[fd] = {events, std::move(callback)};
    return true;
}

void MainLoopPosix::removeDescriptor(int fd)
{
    m_descriptors.erase(fd);
}

void MainLoopPosix::run()
{
    m_quitRequests.push_back(false);
    const size_t level = m_quitRequests.size() - 1;
    while (!m_quitRequests[level])
        runOnce(true);
    m_quitRequests.pop_back();
}

void MainLoopPosix::quit()
{
    quitRunAt(getRunDepth());
}

void MainLoopPosix::quitRunAt(int depth)
{
    if (depth >= 1 && depth <= getRunDepth())
        m_quitRequests[size_t(depth - 1)] = true;
}

bool MainLoopPosix::pump()
{
    return runOnce(false);
}

bool MainLoopPosix::runOnce(bool wait)
{
    std::vector<pollfd> polled;
    polled.reserve(m_descriptors.size() + 1);
    if (m_wakeFd >= 0)
        polled.push_back({m_wakeFd, POLLIN, 0});
    for (const auto& [fd, d] : m_descriptors)
        polled.push_back({fd, d.events, 0});

    // Look first without waiting: only when nothing is ready may the clock
    // decide how long to sleep (a manual clock jumps ahead instead).
    int ready = ::poll(polled.data(), nfds_t(polled.size()), 0);
    if (ready == 0 && wait && getPendingPostCount() == 0) {
        const int timeout = m_pClock->waitTimeoutUntil(nextDeadline());
        if (timeout != 0)
            ready = ::poll(polled.data(), nfds_t(polled.size()), timeout);
    }
    if (ready < 0) // interrupted by a signal: nothing is ready
        for (auto& p : polled)
            p.revents = 0;

    drainWakeDescriptor();
    bool dispatched = dispatchPosts();
    dispatched |= dispatchTimers();
    dispatched |= dispatchDescriptors(polled);
    return dispatched;
}

uint64_t MainLoopPosix::nextDeadline() const
{
    uint64_t deadline = MainLoopClockPosix::kNoDeadline;
    for (const auto& [id, t] : m_timers)
        deadline = std::min(deadline, t.due);
    return deadline;
}

void MainLoopPosix::drainWakeDescriptor()
{
    if (m_wakeFd < 0)
        return;
    uint64_t count;
    while (::read(m_wakeFd, &count, sizeof count) > 0) {
    }
}

bool MainLoopPosix::dispatchPosts()
{
    // Only what was queued when the round began: handlers that post again
    // cannot keep the loop in one round.
    size_t count = getPendingPostCount();
    for (size_t i = 0; i < count; ++i) {
        PlatformEventPosix event;
        {
            std::lock_guard<std::mutex> guard(m_postLock);
            if (m_posts.empty())
                return i != 0;
            event = m_posts.front();
            m_posts.pop_front();
        }
        sendEvent(event);
    }
    return count != 0;
}

bool MainLoopPosix::dispatchTimers()
{
    const uint64_t now = m_pClock->now();
    std::vector<std::pair<uint64_t, Id>> due;
    for (const auto& [id, t] : m_timers)
        if (t.due <= now)
            due.push_back({t.due, id});
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto found = m_timers.find(id);
        if (found == m_timers.end())
            continue; // removed by an earlier callback of this round
        tTimer& t = found->second;
        TimerCallback callback = t.callback;
        // Rescheduled before the callback runs, so that a loop nested in
        // the callback sees the timer's next expiry.
        if (t.period == 0) {
            m_timers.erase(found);
        } else {
            // The period counts from the first firing (a loop that starts
            // late does not shorten the first period), then keeps its phase.
            t.due = t.fired ? t.due + t.period : now + t.period;
            if (t.due <= now)
                t.due = now + t.period;
            t.fired = true;
        }
        callback();
    }
    return !due.empty();
}

bool MainLoopPosix::dispatchDescriptors(const std::vector<pollfd>& polled)
{
    bool dispatched = false;
    for (const pollfd& p : polled) {
        if (p.fd == m_wakeFd || p.revents == 0)
            continue;
        auto found = m_descriptors.find(p.fd);
        if (found == m_descriptors.end())
            continue;
        DescriptorCallback callback = found->second.callback;
        callback(p.revents);
        dispatched = true;
    }
    return dispatched;
}

MainLoopPosix& MainLoopPosix::getMain()
{
    MainLoopPosix* loop = s_pMainLoop.load(std::memory_order_acquire);
    return loop ? *loop : defaultMainLoop();
}

MainLoopPosix* MainLoopPosix::setMain(MainLoopPosix* loop)
{
    MainLoopPosix* previous = s_pMainLoop.exchange(loop, std::memory_order_acq_rel);
    return previous ? previous : &defaultMainLoop();
}

} // namespace QZ::UIA::DETAIL
