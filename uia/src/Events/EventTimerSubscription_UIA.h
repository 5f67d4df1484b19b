// One subscription to the application's master timer; HEventTimer points at
// it. The application keeps its subscriptions in a list ordered by falling
// priority.
#pragma once

#include <cstdint>

namespace QZ::UIA {

class EventTarget;

namespace DETAIL {

struct EventTimerSubscription {
    EventTimerSubscription* pPrev = nullptr;
    EventTimerSubscription* pNext = nullptr;
    int32_t period = 0;    // milliseconds
    int32_t remaining = 0; // milliseconds until the next expiry
    int32_t priority = 0;
    EventTarget* target = nullptr;
    int32_t busyCount = 0; // above 0 while a tick of it runs
    bool unsubscribeRequested = false;
};

} // namespace DETAIL
} // namespace QZ::UIA
