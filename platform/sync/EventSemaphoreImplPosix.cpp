#include "platform/sync/EventSemaphoreImplPosix.h"

#include "platform/sync/Futex.h"

namespace QZ::GP {

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

} // namespace

bool EventSemaphoreImplPosix::create()
{
    if (isCreated())
        return true;
    m_count.store(0, std::memory_order_relaxed);
    m_sleepers.store(0, std::memory_order_relaxed);
    m_bCreated.store(true, std::memory_order_release);
    return true;
}

void EventSemaphoreImplPosix::destroy()
{
    m_bCreated.store(false, std::memory_order_release);
    m_count.store(0, std::memory_order_relaxed);
    m_sleepers.store(0, std::memory_order_relaxed);
}

bool EventSemaphoreImplPosix::tryTake()
{
    // Sequentially consistent: pairs with the add and the sleeper test of
    // signal(), so a count is never missed by a thread about to sleep.
    uint32_t count = m_count.load(std::memory_order_seq_cst);
    while (count > 0) {
        if (m_count.compare_exchange_weak(count, count - 1, std::memory_order_acquire,
                                          std::memory_order_acquire))
            return true;
    }
    return false;
}

void EventSemaphoreImplPosix::wait()
{
    if (isCreated())
        sleepUntil(nullptr);
}

EventSemaphoreImplPosix::eWaitResult EventSemaphoreImplPosix::timedWait(int64_t seconds,
                                                                        int64_t nanoseconds)
{
    if (!isCreated() || seconds < 0 || nanoseconds < 0 || nanoseconds >= kNanosPerSecond)
        return eWaitFailed;
    if (seconds == 0 && nanoseconds == 0)
        return tryTake() ? eWaitOk : eWaitTimedOut;
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += seconds;
    deadline.tv_nsec += nanoseconds;
    if (deadline.tv_nsec >= kNanosPerSecond) {
        deadline.tv_nsec -= kNanosPerSecond;
        deadline.tv_sec += 1;
    }
    return sleepUntil(&deadline);
}

EventSemaphoreImplPosix::eWaitResult EventSemaphoreImplPosix::sleepUntil(const struct timespec* deadline)
{
    if (tryTake())
        return eWaitOk;
    // Announce the sleeper before looking at the count again: a signal
    // either sees the sleeper (and wakes it) or its count is seen here.
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    eWaitResult result = eWaitOk;
    for (;;) {
        if (tryTake())
            break;
        const int rc = FUTEX::wait(m_count, 0, deadline);
        if (rc == ETIMEDOUT) {
            result = tryTake() ? eWaitOk : eWaitTimedOut;
            break;
        }
        // Woken, interrupted or the count changed before sleeping: look again.
    }
    m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    return result;
}

void EventSemaphoreImplPosix::signal()
{
    if (!isCreated())
        return;
    m_count.fetch_add(1, std::memory_order_seq_cst);
    if (m_sleepers.load(std::memory_order_seq_cst) > 0)
        FUTEX::wake(m_count, 1);
}

} // namespace QZ::GP
