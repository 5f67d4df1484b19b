// The way from the audio thread to the main thread's idle time.
//
// Code on the audio thread changes only the state the kernels run on; what
// it would tell others about that change (a parameter's subscribers, the
// host-automation report, a panel, the modulation matrix) is posted here as
// a notification and run later, in the order of posting, by deliver() on a
// thread that may block and allocate: the main thread's idle, or the rack's
// compilation right before it frees components.
//
// A thread defers while a Deferral lives on its stack: the audio class opens
// one around every block it processes, the audio rack one around a
// processing call whose caller holds none, and real-time control one around
// the events it handles on the audio thread. runOrDefer() is the one entry that the
// framework's notifying code goes through: it posts when the calling thread
// defers and runs the notification at once otherwise.
//
// A notification names an object (a component, a parameter, a modulator);
// the object must live until the notification has run. Components are freed
// only by the component registry, which delivers what waits first.
#pragma once

#include "gp/src/Common/ScopedValue_GP.h"
#include "src/Tools/ThreadsafeRingbuffer_TOOLS.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace QZ::VANE::COMP {

class NotificationQueue {
public:
    // Runs one notification: the object it names and a small value.
    using Delivery = void (*)(void* target, int32_t value);

    // Notifications that may wait at a time; further posts are dropped and
    // counted. One control period of a full rack posts a few dozen.
    static constexpr uint32_t kCapacity = 1024;

    NotificationQueue() = default;
    NotificationQueue(const NotificationQueue&) = delete;
    NotificationQueue& operator=(const NotificationQueue&) = delete;

    // Any thread; never blocks, never allocates. False when the queue is
    // full (the notification is dropped and counted).
    bool post(Delivery delivery, void* target, int32_t value = 0);
    // Runs every waiting notification in posting order; returns how many.
    // Not on the audio thread: consumers are serialised by a lock.
    uint32_t deliver();
    // Drops every waiting notification without running it (teardown).
    void discard();
    uint32_t getDroppedCount() const { return m_uDropped.load(std::memory_order_relaxed); }

    // While it lives, notifications raised on this thread go to the queue.
    class Deferral {
    public:
        explicit Deferral(NotificationQueue& queue);

    private:
        GP::ScopedValue<NotificationQueue*> m_aDeferring;
    };

    // The queue of the innermost Deferral on the calling thread, or null.
    static NotificationQueue* getDeferring();
    // Posts when the calling thread defers, runs the notification otherwise.
    static void runOrDefer(Delivery delivery, void* target, int32_t value = 0);

private:
    struct tNotification {
        Delivery m_pDelivery;
        void* m_pTarget;
        int32_t m_iValue;
    };

    TOOLS::ThreadsafeRingbuffer<tNotification, kCapacity> m_aRing;
    std::recursive_mutex m_aConsumerLock; // a delivery may lead to another drain
    std::atomic<uint32_t> m_uDropped{0};
};

} // namespace QZ::VANE::COMP
