#include "gp/src/Common/CriticalSection_GP.h"

#include "gp/src/Common/CriticalSectionDA_GP.h"
#include "gp/src/Common/RegularAllocatorDA_GP.h"

#include <atomic>
#include <mutex>
#include <new>

namespace QZ::GP {

// Constant-initialised, so that locks may be prepared from any static
// initialiser regardless of order.
constinit DA::RegularAllocator CriticalSection::s_heap;

namespace {

// Serialises preparing and releasing the pool itself (the pool's own lock
// does not exist before that).
constinit std::mutex s_poolSetup;

struct tPoolLocker {
    explicit tPoolLocker(DA::RegularAllocator& pool) : lock(pool.getLock()) { lock.enter(); }
    ~tPoolLocker() { lock.leave(); }
    DA::CriticalSection& lock;
};

} // namespace

bool CriticalSection::staticInit()
{
    std::lock_guard<std::mutex> guard(s_poolSetup);
    return s_heap.init(int32_t(sizeof(DA::CriticalSection)), kPoolFirstCount, kPoolPacketLimit, 0);
}

void CriticalSection::staticDeInit()
{
    std::lock_guard<std::mutex> guard(s_poolSetup);
    s_heap.deInit();
}

DA::RegularAllocator& CriticalSection::getPool()
{
    return s_heap;
}

bool CriticalSection::init()
{
    if (m_pImpl)
        return true;
    if (!staticInit()) // prepares the pool on first use; cheap afterwards
        return false;

    void* element;
    {
        tPoolLocker locker(s_heap); // left again when allocate throws
        element = s_heap.allocate();
    }
    auto* impl = new (element) DA::CriticalSection();
    if (!impl->init()) {
        impl->~CriticalSection();
        tPoolLocker locker(s_heap);
        s_heap.deallocate(element);
        return false;
    }
    m_pImpl = impl;
    return true;
}

void CriticalSection::deInit()
{
    if (!m_pImpl)
        return;
    m_pImpl->deInit();
    m_pImpl->~CriticalSection();
    {
        tPoolLocker locker(s_heap);
        s_heap.deallocate(m_pImpl);
    }
    m_pImpl = nullptr;
}

namespace {
thread_local uint64_t t_enters = 0;
thread_local uint64_t t_waits = 0;
// The counters alive in the process: while there are none, no thread counts.
constinit std::atomic<int32_t> s_threadCounters{0};

bool counting()
{
    return s_threadCounters.load(std::memory_order_relaxed) != 0;
}
} // namespace

CriticalSection::ThreadCounter::ThreadCounter()
{
    // Counting starts on this thread before its first reading (program
    // order); other threads' counts are theirs.
    s_threadCounters.fetch_add(1, std::memory_order_relaxed);
    m_uEnters = t_enters;
    m_uWaits = t_waits;
}

CriticalSection::ThreadCounter::~ThreadCounter()
{
    s_threadCounters.fetch_sub(1, std::memory_order_relaxed);
}

uint64_t CriticalSection::ThreadCounter::entered() const
{
    return t_enters - m_uEnters;
}

uint64_t CriticalSection::ThreadCounter::waited() const
{
    return t_waits - m_uWaits;
}

void CriticalSection::enter()
{
    const bool waited = m_pImpl->enter();
    if (counting()) {
        ++t_enters;
        t_waits += waited ? 1 : 0;
    }
}

bool CriticalSection::tryEnter()
{
    const bool entered = m_pImpl->tryEnter();
    if (entered && counting())
        ++t_enters;
    return entered;
}

void CriticalSection::leave()
{
    m_pImpl->leave();
}

bool CriticalSection::isOwnedByCurrentThread() const
{
    return m_pImpl && m_pImpl->isOwnedByCurrentThread();
}

} // namespace QZ::GP
