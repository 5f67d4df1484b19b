/*
 * Reads the monotonic clock in nanoseconds and turns a deadline on it into a poll timeout.
 */
#include "platform/mainloop/MainLoopClockPosix.h"

#include <climits>
#include <ctime>

namespace QZ::UIA::DETAIL {

uint64_t MainLoopClockPosix::now() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

int MainLoopClockPosix::waitTimeoutUntil(uint64_t deadline)
{
    if (deadline == kNoDeadline)
        return -1;
    const uint64_t current = now();
    if (deadline <= current)
        return 0;
    // Rounds up: 1500000 ns left gives 2 ms, where plain division would give 1.
    const uint64_t ms = (deadline - current + 999999ull) / 1000000ull;
    return ms > uint64_t(INT_MAX) ? INT_MAX : int(ms);
}

} // namespace QZ::UIA::DETAIL
