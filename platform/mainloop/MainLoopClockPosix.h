// The time source of the main loop: when timers are due and how long the
// loop may wait for them. The default reads the monotonic clock; tests put a
// manual clock in its place so that no test ever sleeps.
#pragma once

#include <cstdint>

namespace QZ::UIA::DETAIL {

class MainLoopClockPosix {
public:
    // No deadline: the loop may wait until a descriptor or a post wakes it.
    static constexpr uint64_t kNoDeadline = UINT64_MAX;

    virtual ~MainLoopClockPosix() = default;

    // Nanoseconds on the clock.
    virtual uint64_t now() const;
    // The poll timeout in milliseconds that lets the loop sleep until
    // deadline (rounded up, so a timer is never polled for too early); 0 when
    // it has passed, -1 (wait without limit) for kNoDeadline.
    virtual int waitTimeoutUntil(uint64_t deadline);
};

} // namespace QZ::UIA::DETAIL
