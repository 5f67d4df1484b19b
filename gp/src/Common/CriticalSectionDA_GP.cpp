#include "gp/src/Common/CriticalSectionDA_GP.h"

namespace QZ::GP::DA {

bool CriticalSection::init()
{
    if (!m_semaphore.create())
        return false;
    m_owner.store(0, std::memory_order_relaxed);
    m_uRecursion = 0;
    m_waiters.store(0, std::memory_order_relaxed);
    m_bInitialised = true;
    return true;
}

void CriticalSection::deInit()
{
    if (!m_bInitialised)
        return;
    m_semaphore.destroy();
    m_bInitialised = false;
}

bool CriticalSection::isOwnedByCurrentThread() const
{
    // Only the owner can find itself here: every other thread sees 0 or some
    // other thread.
    return m_owner.load(std::memory_order_relaxed) == currentThread();
}

bool CriticalSection::enter()
{
    const uintptr_t self = currentThread();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_uRecursion;
        return false;
    }
    const bool waits = m_waiters.fetch_add(1, std::memory_order_acq_rel) > 0;
    if (waits)
        m_semaphore.wait(); // the previous owner hands the lock over
    m_uRecursion = 1;
    m_owner.store(self, std::memory_order_relaxed);
    return waits;
}

bool CriticalSection::tryEnter()
{
    const uintptr_t self = currentThread();
    if (m_owner.load(std::memory_order_relaxed) == self) {
        ++m_uRecursion;
        return true;
    }
    int32_t expected = 0;
    if (!m_waiters.compare_exchange_strong(expected, 1, std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
        return false;
    m_uRecursion = 1;
    m_owner.store(self, std::memory_order_relaxed);
    return true;
}

void CriticalSection::leave()
{
    if (m_uRecursion > 1) {
        --m_uRecursion;
        return;
    }
    m_owner.store(0, std::memory_order_relaxed);
    m_uRecursion = 0;
    // More than one before the subtraction: someone is blocked or about to
    // block; hand the lock to the first of them.
    if (m_waiters.fetch_sub(1, std::memory_order_acq_rel) > 1)
        m_semaphore.signal();
}

} // namespace QZ::GP::DA
