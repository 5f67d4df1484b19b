#include "platform/sync/SemaphoreImplPosix.h"

#include "platform/sync/Futex.h"

namespace QZ::GP {

namespace {

// Each ticket sleeps on one of 32 wake channels, so a signal wakes the
// holder of the ticket it serves (and at most the rare holders of tickets
// 32, 64, ... further on, which look and sleep again).
uint32_t channel(uint32_t ticket)
{
    return 1u << (ticket % 32);
}

} // namespace

bool SemaphoreImplPosix::create()
{
    if (isCreated())
        return true;
    m_next.store(0, std::memory_order_relaxed);
    m_served.store(0, std::memory_order_relaxed);
    m_bCreated.store(true, std::memory_order_release);
    return true;
}

void SemaphoreImplPosix::destroy()
{
    m_bCreated.store(false, std::memory_order_release);
    m_next.store(0, std::memory_order_relaxed);
    m_served.store(0, std::memory_order_relaxed);
}

void SemaphoreImplPosix::wait()
{
    const uint32_t ticket = m_next.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        const uint32_t served = m_served.load(std::memory_order_acquire);
        if (int32_t(served - ticket) > 0)
            return;
        // Sleeps only while the served mark still reads the same.
        FUTEX::wait(m_served, served, nullptr, channel(ticket));
    }
}

void SemaphoreImplPosix::signal()
{
    const uint32_t ticket = m_served.fetch_add(1, std::memory_order_seq_cst);
    // Somebody drew this ticket already: wake it. Otherwise the count is
    // stored and the next wait() passes straight through.
    if (int32_t(m_next.load(std::memory_order_seq_cst) - ticket) > 0)
        FUTEX::wake(m_served, INT_MAX, channel(ticket));
}

uint32_t SemaphoreImplPosix::getCount() const
{
    const int32_t stored = int32_t(m_served.load(std::memory_order_acquire)
                                   - m_next.load(std::memory_order_acquire));
    return stored > 0 ? uint32_t(stored) : 0;
}

uint32_t SemaphoreImplPosix::getBlockedCount() const
{
    const int32_t waiting = int32_t(m_next.load(std::memory_order_acquire)
                                    - m_served.load(std::memory_order_acquire));
    return waiting > 0 ? uint32_t(waiting) : 0;
}

} // namespace QZ::GP
