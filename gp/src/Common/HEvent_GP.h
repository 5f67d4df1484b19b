// An auto-reset event over a counting semaphore. A signal wakes one waiting
// thread; signals given while no thread waits merge into one stored wake-up.
// signal() takes no lock, so the audio thread may call it.
#pragma once

#include "platform/sync/EventSemaphoreImplPosix.h"

#include <atomic>
#include <cstdint>

namespace QZ::GP {

class HEvent {
public:
    HEvent() = default;
    HEvent(const HEvent&) = delete;
    HEvent& operator=(const HEvent&) = delete;
    ~HEvent() = default; // releases nothing: owners call destroy()

    // Creates the semaphore; true when it exists. The flag has no effect:
    // every event resets itself when a wait consumes its wake-up.
    bool create(bool autoReset = true);
    // Destroys the semaphore. No thread may be waiting.
    void destroy();
    // Owners test this to see whether the event still needs creating.
    bool isCreated() const { return m_semaphore.isCreated(); }

    // Blocks until a wake-up is available and consumes it.
    void wait();
    // -1 waits without limit and answers true; any other value waits at most
    // that many milliseconds: true when a wake-up was consumed, false on
    // time-out or failure. 0 polls.
    bool wait(int milliseconds);
    // Makes one wake-up available; never more than one is stored.
    void signal();
    // Does nothing: a stored wake-up stays.
    void reset() {}

private:
    EventSemaphoreImplPosix m_semaphore;
    std::atomic<int32_t> m_pending{0}; // signal() calls in progress
};

} // namespace QZ::GP
