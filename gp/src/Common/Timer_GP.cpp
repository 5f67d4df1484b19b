/*
 * Builds one 64-bit nanosecond count from the monotonic clock's seconds and nanoseconds.
 */
#include "gp/src/Common/Timer_GP.h"

#include <ctime>

namespace QZ::GP {

uint64_t Timer::getCurrentTicks()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * getTicksPerSec() + uint64_t(now.tv_nsec);
}

} // namespace QZ::GP
