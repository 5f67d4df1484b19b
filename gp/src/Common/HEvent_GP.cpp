#include "gp/src/Common/HEvent_GP.h"

namespace QZ::GP {

bool HEvent::create(bool /*autoReset*/)
{
    m_pending.store(0, std::memory_order_relaxed);
    return m_semaphore.create();
}

void HEvent::destroy()
{
    m_semaphore.destroy();
    m_pending.store(0, std::memory_order_relaxed);
}

void HEvent::wait()
{
    m_semaphore.wait();
}

bool HEvent::wait(int milliseconds)
{
    if (milliseconds == -1) {
        m_semaphore.wait();
        return true;
    }
    if (milliseconds < 0)
        return false; // no meaningful time-out: a failed wait
    return m_semaphore.timedWait(milliseconds / 1000, int64_t(milliseconds % 1000) * 1000000)
           == EventSemaphoreImplPosix::eWaitOk;
}

void HEvent::signal()
{
    // Another signal in progress does the work for this one too.
    if (m_pending.fetch_add(1, std::memory_order_acq_rel) > 0)
        return;
    do {
        // Drop a stored wake-up nobody took, then give one: the count never
        // exceeds one, and a waiting thread receives the new one.
        m_semaphore.timedWait(0, 0);
        m_semaphore.signal();
    } while (m_pending.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0);
}

} // namespace QZ::GP
