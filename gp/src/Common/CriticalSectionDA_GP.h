// The state of one recursive lock: an element of the process-wide lock pool
// (CriticalSection_GP.h holds the handle that users embed). The pool
// allocator embeds one of these directly as its own lock.
#pragma once

#include "platform/sync/SemaphoreImplPosix.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace QZ::GP::DA {

class CriticalSection {
public:
    constexpr CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() = default; // releases nothing: owners call deInit()

    // Creates the semaphore and clears the state; false (and still not
    // initialised) when the semaphore cannot be created.
    bool init();
    // Destroys the semaphore; nothing when not initialised.
    void deInit();
    bool isInitialised() const { return m_bInitialised; }

    // Acquires the lock, blocking while another thread owns it; re-entrant.
    // Uncontended: one atomic add. Blocked threads are served in the order
    // in which they blocked. True when it had to wait for another owner.
    bool enter();
    // Acquires the lock only when that needs no waiting.
    bool tryEnter();
    // Releases one level of ownership; owner only.
    void leave();

    // Diagnostics for tests: owner plus threads blocked or about to block.
    int32_t getWaiters() const { return m_waiters.load(std::memory_order_acquire); }
    bool isOwnedByCurrentThread() const;
    uint32_t getRecursion() const { return m_uRecursion; } // owner only
    // Threads blocked on the semaphore right now.
    uint32_t getBlockedThreads() const { return m_semaphore.getBlockedCount(); }

private:
    // The calling thread, never 0: the address of its thread control block,
    // which no other living thread shares. On x86-64 that is the thread
    // pointer, the address pthread_self() returns, read in one load (where
    // pthread_self() is a call into the C library through the plug-in's
    // procedure table).
    static uintptr_t currentThread()
    {
#if defined(__x86_64__)
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return reinterpret_cast<uintptr_t>(pthread_self());
#endif
    }

    SemaphoreImplPosix m_semaphore;
    // The owning thread (currentThread()), 0 when free. Atomic only so that
    // the owner test of other threads is a defined read; it is written by the
    // owner alone.
    std::atomic<uintptr_t> m_owner{0};
    uint32_t m_uRecursion = 0;
    std::atomic<int32_t> m_waiters{0};
    bool m_bInitialised = false;
};

} // namespace QZ::GP::DA
