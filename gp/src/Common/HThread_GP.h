// The handle of one operating-system thread, plus the operations that act
// on the calling thread.
#pragma once

#include "gp/src/Common/ThreadDefinitions_GP.h"

#include <pthread.h>

namespace QZ::GP {

class HEvent;

class HThread {
public:
    using Priority = ThreadDefinitions::Priority;

    HThread() = default;
    HThread(const HThread&) = delete;
    HThread& operator=(const HThread&) = delete;

    // Starts a thread that runs Thread::execute(arg); arg is the Thread
    // object. stackSize 0 keeps the default stack. With startSuspended the
    // new thread waits for start() before it runs. The thread runs with the
    // system's default time-sharing policy; the priority is not applied
    // (see ThreadDefinitions). False when the attributes or the thread
    // could not be created; the handle is then left null.
    bool create(void* arg, Priority priority, unsigned int stackSize, bool startSuspended);
    // Releases a thread created with startSuspended; nothing otherwise.
    // create() has cleared joined already; a thread that has been joined
    // stays joined, so that a later close() does not detach (nor a second
    // waitTermination() join) a thread that no longer exists.
    void start();
    // Blocks until the attached thread has ended; nothing without a thread.
    void waitTermination();
    // Detaches the thread unless it was joined and forgets it; false when
    // no thread is attached. A running thread goes on running.
    bool close();
    // Sets the default time-sharing policy on the attached thread. That
    // policy takes only priority 0 here, so the given priority is kept as
    // data and 0 is applied. Returns the system's result, 0 on success.
    int setPriority(Priority priority);
    // The priority that the scheduler reports for the attached thread.
    Priority getPriority() const;

    // The address of the handle when a thread is attached, else null.
    const pthread_t* getOSHandle() const { return m_bAttached ? &m_handle : nullptr; }
    bool isAttached() const { return m_bAttached; }
    bool isJoined() const { return m_bJoined; }
    HEvent* getStartEvent() const { return m_pStartEvent; }

    bool operator==(const HThread& other) const;

    // Stores the calling thread's handle; nothing else is touched.
    static void _getHCurrentThread(HThread& thread);
    static void yieldCurrentThread();
    static void sleepCurrentThread(int milliseconds);
    // Requests cancellation of the calling thread.
    static void terminateCurrentThread();

    // Waits until the thread that created the calling thread has finished
    // storing its handle. A thread that closes its own handle calls it
    // first.
    static void syncWithCreator();

    // Forgets everything without closing (after close, or for a handle
    // that only names a thread).
    void clear();

private:
    // Destroys and deletes the start event, if any.
    void releaseStartEvent();

    pthread_t m_handle{};
    HEvent* m_pStartEvent = nullptr; // owned
    bool m_bJoined = false;
    bool m_bAttached = false;
};

} // namespace QZ::GP
