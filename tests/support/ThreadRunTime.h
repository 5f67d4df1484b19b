// How long a thread of this process has run on a processor, by its own
// clock: the positive fact a test waits for before it checks that a thread
// busy in a loop of polls (a wait that yields, never sleeps) did not get past
// it. Time the thread itself had to get there counts, not time the machine
// gave to others.
#pragma once

#include <chrono>

#include <pthread.h>
#include <time.h>

namespace test_support {

// The thread's time on a processor so far; zero when it has no clock (it
// has ended).
inline std::chrono::nanoseconds runTimeOf(pthread_t thread)
{
    clockid_t clock;
    timespec spent{};
    if (::pthread_getcpuclockid(thread, &clock) != 0 || ::clock_gettime(clock, &spent) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}

} // namespace test_support
