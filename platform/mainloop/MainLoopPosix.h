// The main-thread event loop of the window layer: poll() over registered
// descriptors, an eventfd that wakes it for events posted from other
// threads, and repeating timers on a monotonic clock.
//
// Platform events are small fixed records addressed by a class and a kind
// (four-character codes). A handler is installed for one class and kind;
// an event goes to the handlers of its class and kind, newest first, until
// one answers that it handled it; an event nobody handles is dropped.
// Events are either sent (handled at once on the calling main thread) or
// posted (queued from any thread, first in first out, handled by the loop).
//
// run() loops until quit(); runs nest (a modal dialog runs the loop inside a
// handler), and quit() ends the innermost one. pump() does what is due
// without waiting, for hosts that give the plug-in idle calls instead of a
// loop of its own. Everything but postEvent and getMain runs on the main
// thread only.
#pragma once

#include "platform/mainloop/MainLoopClockPosix.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <poll.h>

namespace QZ::UIA::DETAIL {

struct PlatformEventPosix {
    uint32_t eventClass = 0;
    uint32_t eventKind = 0;
    // Meaning fixed by class and kind; wide enough for a pointer.
    uint64_t param[3] = {0, 0, 0};
};

class MainLoopPosix {
public:
    using Id = uint64_t;
    using EventHandler = std::function<bool(const PlatformEventPosix&)>;
    using TimerCallback = std::function<void()>;
    using DescriptorCallback = std::function<void(short revents)>;

    // A null clock reads the monotonic clock. The loop does not own it.
    explicit MainLoopPosix(MainLoopClockPosix* clock = nullptr);
    ~MainLoopPosix();
    MainLoopPosix(const MainLoopPosix&) = delete;
    MainLoopPosix& operator=(const MainLoopPosix&) = delete;

    // Handlers. Ids are never 0.
    Id installHandler(uint32_t eventClass, uint32_t eventKind, EventHandler handler);
    void removeHandler(Id handler);
    // Through the handlers now; true when one handled the event.
    bool sendEvent(const PlatformEventPosix& event);
    // Any thread: queues the event and wakes the loop.
    void postEvent(const PlatformEventPosix& event);
    size_t getPendingPostCount() const;

    // Timers: first due delay nanoseconds from now, then every period from
    // that first firing (a period of 0 fires once). A timer that falls more
    // than a period behind skips the missed expiries instead of firing in a
    // burst.
    Id addTimer(uint64_t delay, uint64_t period, TimerCallback callback);
    void removeTimer(Id timer);
    bool hasTimer(Id timer) const;

    // Descriptors: the callback runs when poll() reports any of events (or
    // an error or hang-up) for fd. One registration per descriptor.
    bool addDescriptor(int fd, short events, DescriptorCallback callback);
    void removeDescriptor(int fd);

    void run();
    // Ends the innermost run.
    void quit();
    // Ends the run at that depth (1: the outermost) once the runs nested in
    // it have ended; nothing when no run has that depth.
    void quitRunAt(int depth);
    int getRunDepth() const { return int(m_quitRequests.size()); }
    // One round without waiting; true when anything was dispatched.
    bool pump();
    // One round: waits (when asked) until something is due, then dispatches
    // posts, due timers and ready descriptors; true when anything was
    // dispatched.
    bool runOnce(bool wait);

    MainLoopClockPosix& getClock() { return *m_pClock; }

    // The process's main loop: a default loop on the monotonic clock unless
    // setMain put another in its place. setMain returns the previous one;
    // null goes back to the default. Change it only while no other thread
    // posts.
    static MainLoopPosix& getMain();
    static MainLoopPosix* setMain(MainLoopPosix* loop);

private:
    struct tHandler {
        Id id;
        uint32_t eventClass;
        uint32_t eventKind;
        EventHandler handler;
    };
    struct tTimer {
        uint64_t due;
        uint64_t period;
        bool fired;
        TimerCallback callback;
    };
    struct tDescriptor {
        short events;
        DescriptorCallback callback;
    };

    uint64_t nextDeadline() const;
    bool dispatchPosts();
    bool dispatchTimers();
    bool dispatchDescriptors(const std::vector<pollfd>& polled);
    void drainWakeDescriptor();

    std::unique_ptr<MainLoopClockPosix> m_pOwnClock;
    MainLoopClockPosix* m_pClock;
    Id m_lastId = 0;
    std::vector<tHandler> m_handlers;
    std::map<Id, tTimer> m_timers;
    std::map<int, tDescriptor> m_descriptors;
    // One entry per running run(), innermost last: whether quit was asked.
    std::vector<bool> m_quitRequests;

    mutable std::mutex m_postLock;
    std::deque<PlatformEventPosix> m_posts; // guarded by m_postLock
    int m_wakeFd = -1;
};

} // namespace QZ::UIA::DETAIL
