// A counting semaphore with first-in first-out hand-over, built on a POSIX
// mutex and one condition variable per blocked thread. It stands in for the
// kernel semaphores that the locks and events of the base library sit on.
//
// The object is a plain handle: a zero-initialised one is "not created";
// create() prepares it and destroy() releases it. It may be placed inside
// pooled memory and embedded by value (no heap block of its own).
#pragma once

#include <cstdint>
#include <pthread.h>

namespace QZ::GP {

class SemaphoreImplPosix {
public:
    enum eWaitResult {
        eWaitOk = 0,       // a count was consumed
        eWaitTimedOut = 1, // the time-out passed without a count
        eWaitFailed = 2    // not created, or an invalid time-out
    };

    constexpr SemaphoreImplPosix() = default;
    SemaphoreImplPosix(const SemaphoreImplPosix&) = delete;
    SemaphoreImplPosix& operator=(const SemaphoreImplPosix&) = delete;
    ~SemaphoreImplPosix() = default; // releases nothing: owners call destroy()

    // Prepares the semaphore with a count of 0; false when the system
    // refuses the mutex. Calling it on a created semaphore changes nothing.
    bool create();
    // Releases the semaphore. No thread may be blocked on it.
    void destroy();
    bool isCreated() const { return m_bCreated; }

    // Blocks until a count is available and consumes it. Blocked threads
    // receive counts in the order in which they blocked.
    void wait();
    // Waits at most seconds + nanoseconds (monotonic clock). A zero time-out
    // consumes a stored count or fails at once without queueing.
    eWaitResult timedWait(int64_t seconds, int64_t nanoseconds);
    // Hands one count to the longest-blocked thread, or stores it.
    void signal();

    // Stored counts (for tests and diagnostics).
    uint32_t getCount() const;
    // Threads blocked right now (for tests and diagnostics).
    uint32_t getBlockedCount() const;

private:
    struct tWaiter;

    eWaitResult waitUntil(const struct timespec* deadline);

    mutable pthread_mutex_t m_mutex{};
    tWaiter* m_pFirst = nullptr; // queue of blocked threads, oldest first
    tWaiter* m_pLast = nullptr;
    uint32_t m_uCount = 0;
    uint32_t m_uBlocked = 0;
    bool m_bCreated = false;
};

} // namespace QZ::GP
