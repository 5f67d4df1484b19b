// Counts the futex waits (FUTEX_WAIT, FUTEX_WAIT_BITSET) the calling thread
// asks for while a FutexWaitCounter lives on its stack. The plug-in's locks
// and semaphores sleep through the C library's syscall() (platform/sync/
// Futex.h); the test program's own syscall() (FutexWaitCounter.cpp) counts
// and passes every call on, so a test sees whether the plug-in's run() ever
// waited for a lock, whether or not the wait slept.
#pragma once

namespace lv2_test {

class FutexWaitCounter {
public:
    FutexWaitCounter();
    ~FutexWaitCounter();
    FutexWaitCounter(const FutexWaitCounter&) = delete;
    FutexWaitCounter& operator=(const FutexWaitCounter&) = delete;

    // The waits this thread asked for since the counter was made.
    long waits() const;

private:
    long m_lStart;
};

} // namespace lv2_test
