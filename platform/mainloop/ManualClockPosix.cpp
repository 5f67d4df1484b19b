/*
 * Turns a deadline into a wait timeout, 0 or -1, without ever rewinding the clock.
 */
#include "platform/mainloop/ManualClockPosix.h"

namespace QZ::UIA::DETAIL {

int ManualClockPosix::waitTimeoutUntil(uint64_t deadline)
{
    if (deadline == kNoDeadline)
        return -1;
    if (deadline > m_uNow)
        m_uNow = deadline;
    return 0;
}

} // namespace QZ::UIA::DETAIL
