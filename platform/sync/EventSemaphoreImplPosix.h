// A counting semaphore whose signal never takes a lock: one atomic add and,
// when a thread sleeps on it, one futex wake. It backs the events that the
// audio thread signals. Sleeping threads are woken oldest first; a thread
// arriving at the moment of a signal may take the count before them
// (the first-in first-out hand-over of the locks lives in
// SemaphoreImplPosix).
//
// A zero-initialised object is "not created"; create() and destroy() mark
// the handle's lifetime.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::GP {

class EventSemaphoreImplPosix {
public:
    enum eWaitResult { eWaitOk = 0, eWaitTimedOut = 1, eWaitFailed = 2 };

    EventSemaphoreImplPosix() = default;
    EventSemaphoreImplPosix(const EventSemaphoreImplPosix&) = delete;
    EventSemaphoreImplPosix& operator=(const EventSemaphoreImplPosix&) = delete;

    bool create();
    void destroy();
    bool isCreated() const { return m_bCreated.load(std::memory_order_acquire); }

    void wait();
    // Waits at most seconds + nanoseconds (monotonic clock); a zero time-out
    // consumes a stored count or fails at once.
    eWaitResult timedWait(int64_t seconds, int64_t nanoseconds);
    // Adds one count and wakes one sleeping thread. No lock, no allocation.
    void signal();

    uint32_t getCount() const { return m_count.load(std::memory_order_acquire); }
    uint32_t getSleepers() const { return m_sleepers.load(std::memory_order_acquire); }

private:
    bool tryTake();
    eWaitResult sleepUntil(const struct timespec* deadline);

    std::atomic<uint32_t> m_count{0}; // the futex word
    std::atomic<uint32_t> m_sleepers{0};
    std::atomic<bool> m_bCreated{false};
};

} // namespace QZ::GP
