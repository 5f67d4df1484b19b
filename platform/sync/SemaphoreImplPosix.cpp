#include "platform/sync/SemaphoreImplPosix.h"

#include <cerrno>
#include <ctime>

namespace QZ::GP {

// One blocked thread; lives on that thread's stack while it waits.
struct SemaphoreImplPosix::tWaiter {
    pthread_cond_t cond;
    tWaiter* pNext = nullptr;
    bool bGranted = false;
};

namespace {

struct tLock {
    explicit tLock(pthread_mutex_t& m) : mutex(m) { pthread_mutex_lock(&mutex); }
    ~tLock() { pthread_mutex_unlock(&mutex); }
    pthread_mutex_t& mutex;
};

constexpr int64_t kNanosPerSecond = 1000000000;

} // namespace

bool SemaphoreImplPosix::create()
{
    if (m_bCreated)
        return true;
    if (pthread_mutex_init(&m_mutex, nullptr) != 0)
        return false;
    m_pFirst = m_pLast = nullptr;
    m_uCount = 0;
    m_uBlocked = 0;
    m_bCreated = true;
    return true;
}

void SemaphoreImplPosix::destroy()
{
    if (!m_bCreated)
        return;
    pthread_mutex_destroy(&m_mutex);
    m_mutex = pthread_mutex_t{};
    m_pFirst = m_pLast = nullptr;
    m_uCount = 0;
    m_uBlocked = 0;
    m_bCreated = false;
}

void SemaphoreImplPosix::wait()
{
    waitUntil(nullptr);
}

SemaphoreImplPosix::eWaitResult SemaphoreImplPosix::timedWait(int64_t seconds, int64_t nanoseconds)
{
    if (!m_bCreated || seconds < 0 || nanoseconds < 0 || nanoseconds >= kNanosPerSecond)
        return eWaitFailed;
    if (seconds == 0 && nanoseconds == 0) {
        tLock lock(m_mutex);
        if (m_uCount == 0)
            return eWaitTimedOut;
        --m_uCount;
        return eWaitOk;
    }
    struct timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += seconds;
    deadline.tv_nsec += nanoseconds;
    if (deadline.tv_nsec >= kNanosPerSecond) {
        deadline.tv_nsec -= kNanosPerSecond;
        deadline.tv_sec += 1;
    }
    return waitUntil(&deadline);
}

SemaphoreImplPosix::eWaitResult SemaphoreImplPosix::waitUntil(const struct timespec* deadline)
{
    if (!m_bCreated)
        return eWaitFailed;
    tLock lock(m_mutex);
    // A stored count can only exist while nobody is queued (signal hands
    // counts to queued threads first), so taking it keeps the order.
    if (m_uCount > 0) {
        --m_uCount;
        return eWaitOk;
    }

    tWaiter self;
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&self.cond, &attr);
    pthread_condattr_destroy(&attr);

    if (m_pLast)
        m_pLast->pNext = &self;
    else
        m_pFirst = &self;
    m_pLast = &self;
    ++m_uBlocked;

    eWaitResult result = eWaitOk;
    while (!self.bGranted) {
        const int rc = deadline ? pthread_cond_timedwait(&self.cond, &m_mutex, deadline)
                                : pthread_cond_wait(&self.cond, &m_mutex);
        if (rc == ETIMEDOUT && !self.bGranted) {
            // Leave the queue; the count was never handed to us.
            tWaiter* prev = nullptr;
            for (tWaiter* w = m_pFirst; w; prev = w, w = w->pNext) {
                if (w == &self) {
                    (prev ? prev->pNext : m_pFirst) = self.pNext;
                    if (m_pLast == &self)
                        m_pLast = prev;
                    break;
                }
            }
            --m_uBlocked;
            result = eWaitTimedOut;
            break;
        }
    }
    pthread_cond_destroy(&self.cond);
    return result;
}

void SemaphoreImplPosix::signal()
{
    if (!m_bCreated)
        return;
    tLock lock(m_mutex);
    if (tWaiter* w = m_pFirst) {
        m_pFirst = w->pNext;
        if (!m_pFirst)
            m_pLast = nullptr;
        --m_uBlocked;
        w->bGranted = true;
        pthread_cond_signal(&w->cond);
    } else {
        ++m_uCount;
    }
}

uint32_t SemaphoreImplPosix::getCount() const
{
    if (!m_bCreated)
        return 0;
    tLock lock(m_mutex);
    return m_uCount;
}

uint32_t SemaphoreImplPosix::getBlockedCount() const
{
    if (!m_bCreated)
        return 0;
    tLock lock(m_mutex);
    return m_uBlocked;
}

} // namespace QZ::GP
