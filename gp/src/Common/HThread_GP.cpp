/*
 * Manages one POSIX thread from creation to join or detach. create() sets up the attributes and
 * the optional start event, launches the thread and stores its handle; start() signals the event,
 * waitTermination() joins and close() lets go. m_bAttached tells whether m_handle means anything,
 * and m_bJoined keeps an ended thread from being joined or detached again.
 */
#include "gp/src/Common/HThread_GP.h"

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/Thread_GP.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <sched.h>

namespace QZ::GP {

namespace {

// Held while a handle is being created and stored, so that a new thread
// that closes its own handle sees the stored value.
constinit std::mutex s_creationGate;

// Gives Thread::execute the signature pthread_create needs; waitTermination() discards the result.
void* threadEntry(void* arg)
{
    return reinterpret_cast<void*>(Thread::execute(arg));
}

// Frees the attributes on every return path of create(), but only if they were initialised.
struct tAttributes {
    pthread_attr_t attr;
    bool ok;
    tAttributes() { ok = pthread_attr_init(&attr) == 0; }
    ~tAttributes()
    {
        if (ok)
            pthread_attr_destroy(&attr);
    }
};

} // namespace

bool HThread::create(void* arg, Priority /*priority*/, unsigned int stackSize, bool startSuspended)
{
    // Every thread runs with the default time-sharing policy, whatever the
    // creating thread uses; that policy accepts only priority 0.
    tAttributes attributes;
    if (!attributes.ok)
        return false;
    sched_param param{};
    param.sched_priority = 0;
    if (pthread_attr_setinheritsched(&attributes.attr, PTHREAD_EXPLICIT_SCHED) != 0
        || pthread_attr_setschedpolicy(&attributes.attr, SCHED_OTHER) != 0
        || pthread_attr_setschedparam(&attributes.attr, &param) != 0)
        return false;
    // A size the system refuses fails the creation instead of falling back to the default.
    if (stackSize != 0 && pthread_attr_setstacksize(&attributes.attr, stackSize) != 0)
        return false;

    if (startSuspended) {
        if (m_pStartEvent) {
            m_pStartEvent->reset();
        } else {
            auto* event = new HEvent();
            if (!event->create(true)) {
                delete event;
                return false;
            }
            m_pStartEvent = event;
        }
    } else {
        releaseStartEvent();
    }

    std::lock_guard<std::mutex> gate(s_creationGate);
    pthread_t handle;
    if (pthread_create(&handle, &attributes.attr, &threadEntry, arg) != 0) {
        // No thread waits for it, and close() of the empty handle would
        // never free it.
        releaseStartEvent();
        return false;
    }
    m_handle = handle;
    m_bAttached = true;
    m_bJoined = false;
    return true;
}

// Taking the gate and dropping it at once is enough, since the creator holds it from before
// pthread_create until the members are stored.
void HThread::syncWithCreator()
{
    std::lock_guard<std::mutex> gate(s_creationGate);
}

void HThread::start()
{
    if (m_pStartEvent)
        m_pStartEvent->signal();
}

void HThread::waitTermination()
{
    if (!m_bAttached || m_bJoined)
        return;
    // A failed join leaves m_bJoined false, so close() still detaches the thread.
    if (pthread_join(m_handle, nullptr) == 0)
        m_bJoined = true;
}

bool HThread::close()
{
    if (!m_bAttached)
        return false;
    // HEvent::destroy() allows no waiting thread, so a suspended thread must be past its wait by
    // now.
    releaseStartEvent();
    if (!m_bJoined)
        pthread_detach(m_handle);
    m_handle = pthread_t{};
    m_bAttached = false;
    m_bJoined = false;
    return true;
}

void HThread::releaseStartEvent()
{
    if (!m_pStartEvent)
        return;
    m_pStartEvent->destroy();
    delete m_pStartEvent;
    m_pStartEvent = nullptr;
}

void HThread::clear()
{
    m_handle = pthread_t{};
    m_pStartEvent = nullptr;
    m_bJoined = false;
    m_bAttached = false;
}

int HThread::setPriority(Priority /*priority*/)
{
    if (!m_bAttached)
        return ESRCH;
    sched_param param{};
    param.sched_priority = 0;
    return pthread_setschedparam(m_handle, SCHED_OTHER, &param);
}

HThread::Priority HThread::getPriority() const
{
    int policy = 0;
    sched_param param{};
    if (!m_bAttached || pthread_getschedparam(m_handle, &policy, &param) != 0)
        return Priority::fromScheduler(0);
    return Priority::fromScheduler(param.sched_priority);
}

bool HThread::operator==(const HThread& other) const
{
    // Two empty handles are equal, an empty and an attached one are not.
    if (!m_bAttached || !other.m_bAttached)
        return m_bAttached == other.m_bAttached;
    return pthread_equal(m_handle, other.m_handle) != 0;
}

// The result only names the caller: close() would detach the running thread, so drop it with
// clear().
void HThread::_getHCurrentThread(HThread& thread)
{
    thread.m_handle = pthread_self();
    thread.m_bAttached = true;
}

void HThread::yieldCurrentThread()
{
    sched_yield();
}

void HThread::sleepCurrentThread(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec delay{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left into delay, so the loop sleeps only the rest.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

void HThread::terminateCurrentThread()
{
    // Under the default deferred cancellation this returns, and the thread ends at its next
    // cancellation point.
    pthread_cancel(pthread_self());
}

} // namespace QZ::GP
