// The test program's syscall(): counts a thread's futex waits while one of
// its FutexWaitCounters lives, then makes the call through the C library's.
#include "FutexWaitCounter.h"

#include <cstdarg>
#include <dlfcn.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local int t_iCounters = 0;
thread_local long t_lWaits = 0;

using tSyscall = long (*)(long, ...);

tSyscall librarySyscall()
{
    static const auto next = reinterpret_cast<tSyscall>(::dlsym(RTLD_NEXT, "syscall"));
    return next;
}

bool isWait(long operation)
{
    const long command = operation & FUTEX_CMD_MASK;
    return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET;
}

} // namespace

extern "C" long syscall(long number, ...) noexcept
{
    // Every syscall takes at most six word-sized arguments.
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
