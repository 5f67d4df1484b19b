// Events for user-interface objects from other threads. A thread posts an
// event number to a target's handle; the main loop delivers it later, on
// the main thread, to the target's sendEvent (with an empty record). A
// handle whose target was released in the meantime finds nothing, and its
// events are dropped. Handles count up from 1 and are never reused.
//
// AsyncEventTarget<T> gives an event target class T a handle for its
// lifetime. Its destructor releases the handle, but only after the derived
// classes' destructors have run: a class derived from it calls
// releaseAsyncHandle() first thing in its own destructor, so that no event
// reaches an object that is being taken apart. A release waits while the
// main thread delivers an event to the target.
#pragma once

#include "uia/src/Events/EventTarget_UIA.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace QZ::UIA {

class AsyncEventTargetImpl {
public:
    // Delivery runs from init to deInit (the layer's start-up and
    // shutdown); events posted outside that time are dropped.
    static bool init();
    static void deInit();
    static bool isActive();

    // Any thread. Handles are never 0.
    static uint32_t getHandle(EventTarget* target);
    static void releaseHandle(uint32_t handle);
    // Any thread; never waits for a delivery.
    static void postEvent(uint32_t handle, uint32_t event);
};

template <class T>
class AsyncEventTarget : public T {
public:
    template <class... Args>
    explicit AsyncEventTarget(Args&&... args)
        : T(std::forward<Args>(args)...), m_uHandle(AsyncEventTargetImpl::getHandle(this))
    {
    }
    ~AsyncEventTarget() override { releaseAsyncHandle(); }
    AsyncEventTarget(const AsyncEventTarget&) = delete;
    AsyncEventTarget& operator=(const AsyncEventTarget&) = delete;

    // Any thread.
    void postEvent(uint32_t event) { AsyncEventTargetImpl::postEvent(m_uHandle.load(), event); }
    // Ends delivery to this object; once it returns no event reaches it.
    void releaseAsyncHandle()
    {
        if (const uint32_t handle = m_uHandle.exchange(0))
            AsyncEventTargetImpl::releaseHandle(handle);
    }
    uint32_t getAsyncHandle() const { return m_uHandle.load(); }

private:
    std::atomic<uint32_t> m_uHandle;
};

} // namespace QZ::UIA
