// A counting semaphore with first-in first-out hand-over that never takes a
// lock: each waiter draws a ticket, each signal serves the next ticket and
// wakes its holder through a futex. It backs the recursive locks, whose
// blocked threads must be served in the order in which they blocked, and
// whose leave() may run on the audio thread.
//
// There is no timed wait: a ticket cannot be given back. Events, which need
// time-outs, use EventSemaphoreImplPosix.
//
// A zero-initialised object is "not created"; create() and destroy() mark
// the handle's lifetime. It lives inside pooled memory, by value.
#pragma once

#include <atomic>
#include <cstdint>

namespace QZ::GP {

class SemaphoreImplPosix {
public:
    constexpr SemaphoreImplPosix() = default;
    SemaphoreImplPosix(const SemaphoreImplPosix&) = delete;
    SemaphoreImplPosix& operator=(const SemaphoreImplPosix&) = delete;

    // Prepares the semaphore with a count of 0.
    bool create();
    // Releases it. No thread may be waiting.
    void destroy();
    bool isCreated() const { return m_bCreated.load(std::memory_order_acquire); }

    // Consumes one count, blocking until one is available; counts go to the
    // waiters in the order in which they called wait().
    void wait();
    // Adds one count: serves the oldest waiter, or is stored.
    void signal();

    // Stored counts that no waiter has taken (for tests and diagnostics).
    uint32_t getCount() const;
    // Waiters not yet served (for tests and diagnostics).
    uint32_t getBlockedCount() const;

private:
    std::atomic<uint32_t> m_next{0};   // next ticket to draw
    std::atomic<uint32_t> m_served{0}; // tickets below this may pass (futex word)
    std::atomic<bool> m_bCreated{false};
};

} // namespace QZ::GP
