/*
 * Lets many readers or one re-entering writer in, using two critical sections, an event and atomic
 * counts. A writer keeps the gate from entry to exit, while readers count themselves in under the
 * guard and turn to the gate only when a writer is counted. A thread that needs both sections
 * enters the gate first, so readers and writers cannot block each other crosswise.
 */
#include "src/database/ReadWriteLock_AUDIO.h"

#include "gp/src/Common/Assertion_GP.h"
#include "gp/src/Common/HThread_GP.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace QZ::VANE::AUDIO {

namespace {

#ifndef NDEBUG
// Debug bookkeeping: the read locks the calling thread holds, per lock.
thread_local std::vector<std::pair<const ReadWriteLock*, int32_t>> t_aReadsHeld;

// A lock not yet listed gets an entry of 0, so even a mere check adds one; enterWrite drops it
// again. The reference is good only until the list changes.
int32_t& readsHeld(const ReadWriteLock* lock)
{
    auto it = std::find_if(t_aReadsHeld.begin(), t_aReadsHeld.end(), [lock](const auto& e) { return e.first == lock; });
    if (it == t_aReadsHeld.end()) {
        t_aReadsHeld.emplace_back(lock, 0);
        return t_aReadsHeld.back().second;
    }
    return it->second;
}

void forgetIfZero(const ReadWriteLock* lock)
{
    t_aReadsHeld.erase(std::remove_if(t_aReadsHeld.begin(), t_aReadsHeld.end(),
                                      [lock](const auto& e) { return e.first == lock && e.second == 0; }),
                       t_aReadsHeld.end());
}
#endif

} // namespace

// ------------------------------------------------------------------- Lock

bool ReadWriteLock::Lock::setLock(ReadWriteLock* lock, eBlockWhat mode, int index)
{
    tPair& p = pair(index);
    if (p.inUse())
        return p.holds(lock, mode);
    p.m_pLock = lock;
    p.m_eMode = mode;
    if (lock)
        lock->enterCriticalSection(mode);
    return true;
}

void ReadWriteLock::Lock::unblock()
{
    // When one holder took write and then read on the same lock, the read ends while the gate is
    // still held. Emptied pairs make the destructor's later call do nothing.
    for (tPair* p : {&m_aSecond, &m_aFirst}) {
        if (p->m_pLock)
            p->m_pLock->leaveCriticalSection(p->m_eMode);
        *p = tPair();
    }
}

// ---------------------------------------------------------- ReadWriteLock

ReadWriteLock::ReadWriteLock()
{
    m_aWriterGate.init();
    m_aCounterGuard.init();
    m_aDrainEvent.create(false);
}

ReadWriteLock::~ReadWriteLock()
{
    m_aDrainEvent.destroy();
    m_aCounterGuard.deInit();
    m_aWriterGate.deInit();
}

void ReadWriteLock::setLock(Lock& holder, Lock::eBlockWhat mode)
{
    if (holder.m_aFirst.inUse()) {
        if (holder.m_aFirst.holds(this, mode) || holder.m_aSecond.inUse())
            return;
        holder.m_aSecond.m_pLock = this;
        holder.m_aSecond.m_eMode = mode;
    } else {
        holder.m_aFirst.m_pLock = this;
        holder.m_aFirst.m_eMode = mode;
    }
    enterCriticalSection(mode);
}

void ReadWriteLock::enterCriticalSection(Lock::eBlockWhat mode)
{
    if (mode == Lock::eBlockRead)
        enterRead();
    else if (mode == Lock::eBlockWrite)
        enterWrite();
}

void ReadWriteLock::leaveCriticalSection(Lock::eBlockWhat mode)
{
    if (mode == Lock::eBlockRead)
        leaveRead();
    else if (mode == Lock::eBlockWrite)
        leaveWrite();
}

void ReadWriteLock::enterRead()
{
    // The guard stays held through the spin, which still ends because the woken writer changes the
    // count and flags without it.
    m_aCounterGuard.enter();
    // A writer has been released but has not yet taken over.
    while (m_bReadersDrained.load())
        QZ::GP::HThread::yieldCurrentThread();
    bool gateTaken = false;
    if (m_iWriters.load() != 0) {
        // Wait for the writer to finish; the writing thread itself passes,
        // the gate being recursive.
        m_aCounterGuard.leave();
        // Counting in with the gate held keeps the next writer out until it can see this reader.
        m_aWriterGate.enter();
        m_aCounterGuard.enter();
        gateTaken = true;
    }
    m_iReaders.fetch_add(1);
#ifndef NDEBUG
    ++readsHeld(this);
#endif
    m_aCounterGuard.leave();
    if (gateTaken)
        m_aWriterGate.leave();
}

void ReadWriteLock::enterWrite()
{
#ifndef NDEBUG
    QZ_GP_DEBUG_ASSERT(readsHeld(this) == 0 || m_aWriterGate.isOwnedByCurrentThread(),
                       "A thread that holds the read lock asked for the write lock");
    forgetIfZero(this);
#endif
    m_aWriterGate.enter();
    m_aCounterGuard.enter();
    // With the gate held, a nonzero writer count means this thread is already writing. The readers
    // may then be its own, and waiting for them would hang.
    if (m_iReaders.load() == 0 || m_iWriters.load() != 0) {
        m_iWriters.fetch_add(1);
        m_aCounterGuard.leave();
        return;
    }
    m_bWriterWaiting = true;
    // leaveRead needs the guard to count down, so it must be free during the wait.
    m_aCounterGuard.leave();
    m_aDrainEvent.wait();
    // The count rises before the drained flag falls, so a reader spinning in enterRead next sees a
    // writer and queues at the gate.
    m_iWriters.fetch_add(1);
    m_bWriterWaiting = false;
    m_bReadersDrained = false;
}

void ReadWriteLock::leaveRead()
{
#ifndef NDEBUG
    QZ_GP_DEBUG_ASSERT(readsHeld(this) > 0, "A read lock is left that the thread does not hold");
    --readsHeld(this);
    forgetIfZero(this);
#endif
    m_aCounterGuard.enter();
    // With 2 readers inside, fetch_sub returns 2 and readers becomes 1, so the writer sleeps on;
    // the next one out gets 0 and wakes it.
    const int32_t readers = m_iReaders.fetch_sub(1) - 1;
    if (m_bWriterWaiting.load() && readers == 0) {
        m_bReadersDrained = true;
        m_aDrainEvent.signal();
    }
    m_aCounterGuard.leave();
}

void ReadWriteLock::leaveWrite()
{
    QZ_GP_DEBUG_ASSERT(m_iWriters.load() > 0 && m_aWriterGate.isOwnedByCurrentThread(),
                       "A write lock is left that the thread does not hold");
    m_aCounterGuard.enter();
    // Counted out before the gate opens, or the next writer could take the old count for its own
    // re-entry and pass readers inside.
    m_iWriters.fetch_sub(1);
    m_aCounterGuard.leave();
    m_aWriterGate.leave();
}

} // namespace QZ::VANE::AUDIO
