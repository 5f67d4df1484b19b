// The test program's syscall(): counts a thread's futex waits while one of
// its FutexWaitCounters lives, then makes the call through the C library's.
#include "FutexWaitCounter.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local int t_iCounters = 0;
thread_local long t_lWaits = 0;

using tSyscall = long (*)(long, ...);

// Looked up without a guarded static: a thread waiting on a static's guard
// calls syscall() itself, which would wait on this one's guard again.
tSyscall librarySyscall()
{
    static std::atomic<tSyscall> s_next{nullptr};
    tSyscall next = s_next.load(std::memory_order_acquire);
    if (next == nullptr) {
        next = reinterpret_cast<tSyscall>(::dlsym(RTLD_NEXT, "syscall"));
        s_next.store(next, std::memory_order_release);
    }
    return next;
}

bool isWait(long operation)
{
    const long command = operation & FUTEX_CMD_MASK;
    return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET;
}

} // namespace

// Every syscall takes at most six word-sized arguments, and a caller passes
// only as many as its call needs. Like the C library's own syscall(), this
// reads all six whatever was passed: the last comes from the caller's stack,
// where a caller that passed fewer left a word of its own frame. Reading it is
// harmless, but AddressSanitizer would report it when that word is a redzone
// (a futex wait from a static's guard passes four), so the read is not
// instrumented.
extern "C" __attribute__((no_sanitize_address)) long syscall(long number, ...) noexcept
{
    long a[6];
    va_list args;
    va_start(args, number);
    for (long& argument : a)
        argument = va_arg(args, long);
    va_end(args);
    if (number == SYS_futex && t_iCounters > 0 && isWait(a[1]))
        ++t_lWaits;
    return librarySyscall()(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace lv2_test {

FutexWaitCounter::FutexWaitCounter() : m_lStart(t_lWaits)
{
    ++t_iCounters;
}

FutexWaitCounter::~FutexWaitCounter()
{
    --t_iCounters;
}

long FutexWaitCounter::waits() const { return t_lWaits - m_lStart; }

} // namespace lv2_test
