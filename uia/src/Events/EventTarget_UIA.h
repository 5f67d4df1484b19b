// Receivers of the layer's numbered events. A sender calls sendEvent with
// the event number and a record that the number fixes; the receiver answers
// whether it handled the event. Routers (windows, form containers, the
// application) replace sendEvent to pass events on; handlers replace
// onEvent and end by calling their base class's onEvent.
#pragma once

#include <cstdint>

namespace QZ::UIA {

namespace DETAIL {
struct EventTimerSubscription;
} // namespace DETAIL

// The handle of a master-timer subscription; null for none.
using HEventTimer = DETAIL::EventTimerSubscription*;

// The empty base of every event record. Senders keep the record on their
// stack for the call; receivers never keep the pointer.
struct EventData {};

class EventTarget {
public:
    EventTarget() = default;
    // There is nothing to copy: targets may be members of copyable objects.
    EventTarget(const EventTarget&) {}
    EventTarget& operator=(const EventTarget&) { return *this; }
    virtual ~EventTarget() = default;

    // The entry point of senders; the default hands the event to onEvent.
    virtual bool sendEvent(uint32_t event, EventData* data);
    // The handler; the default handles nothing.
    virtual bool onEvent(uint32_t event, EventData* data);

    // Subscribes this target to the application's master timer: event 2
    // every period milliseconds (0: the master period), subscriptions of
    // higher priority first. Null when no application exists.
    HEventTimer setEventTimer(int32_t period, int32_t priority);
    // Ends a subscription of this target; a null handle, or one that is not
    // this target's, changes nothing.
    void killEventTimer(HEventTimer timer);
};

} // namespace QZ::UIA
