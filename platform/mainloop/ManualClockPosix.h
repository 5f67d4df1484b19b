// A clock that moves only when told: waiting for a deadline jumps the clock
// to it at once, so a loop driven by it runs its timers in virtual time.
#pragma once

#include "platform/mainloop/MainLoopClockPosix.h"

namespace QZ::UIA::DETAIL {

class ManualClockPosix : public MainLoopClockPosix {
public:
    explicit ManualClockPosix(uint64_t start = 0) : m_uNow(start) {}

    uint64_t now() const override { return m_uNow; }
    // Jumps to the deadline instead of sleeping; without a deadline the loop
    // waits for a descriptor or a post as with the real clock.
    int waitTimeoutUntil(uint64_t deadline) override;

    void advance(uint64_t nanoseconds) { m_uNow += nanoseconds; }
    void advanceMs(uint64_t milliseconds) { m_uNow += milliseconds * 1000000ull; }

private:
    uint64_t m_uNow;
};

} // namespace QZ::UIA::DETAIL
