// A worker thread that serves one owner: each time it is woken it calls the
// owner's doAsyncWork(). Wake-ups that arrive while the worker is busy, or
// before it waits again, merge into one further pass (the trigger is an
// auto-reset event), so one doAsyncWork() must do all work pending at that
// moment.
//
// Start: start(owner) creates the thread when none runs and returns once it
// has signalled its start. Stop: the stop flag is set, the trigger signalled
// once more and the thread joined; because the worker tests the flag only
// after a pass, work queued before the stop is done before the thread ends.
// A later start creates a fresh thread.
//
// Used by the read-ahead and write-behind decouplers of the processing
// chains and by the undo buffer's trimming worker.
#pragma once

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/ThreadGuard_GP.h"
#include "gp/src/Common/Thread_GP.h"
#include "gp/src/Common/Timer_GP.h"

#include <atomic>
#include <cstdint>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QZ::MEDIA {

template <typename T>
class Asyncer : public QZ::GP::Thread {
public:
    // Nice value a worker of priority class 1 asks for; refused silently
    // where the process may not lower it.
    static constexpr int kClass1Nice = -2;

    Asyncer() { createEvents(); }
    // Destroys the events; the owner has stopped the thread before.
    ~Asyncer() override
    {
        stop();
        m_trigger.destroy();
        m_started.destroy();
        m_done.destroy();
    }
    Asyncer(const Asyncer&) = delete;
    Asyncer& operator=(const Asyncer&) = delete;

    // Starts the worker for the owner (priority class 0) and returns once it
    // runs. False when the thread could not be created: the owner then works
    // without it.
    bool start(T* owner, bool measureLoad = false)
    {
        m_owner = owner;
        m_stop.store(false);
        m_measureLoad = measureLoad;
        if (isThreadAttached())
            return true;
        createEvents();
        if (!startThread(eNormalPriority, false))
            return false;
        m_started.wait();
        return true;
    }

    // Priority class 1 (the decouplers): recorded as the thread's priority;
    // the nice value is lowered where the system permits it.
    void raiseToClass1()
    {
        if (!isThreadAttached())
            return;
        m_ePriority = ePriority1;
        m_priority = Priority(ePriority1);
        m_thread.setPriority(m_priority);
        const pid_t tid = m_tid.load();
        if (tid != 0)
            (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kClass1Nice);
    }

    // Asks for one more pass; takes no lock (the audio thread may call it).
    void wake()
    {
        m_requested.fetch_add(1);
        m_trigger.signal();
    }

    // Sets the stop flag, wakes the worker for its last pass and joins it.
    void stop()
    {
        if (!isThreadAttached())
            return;
        m_stop.store(true);
        wake();
        joinThread();
    }

    // Waits until every wake-up given so far has been served (tests, the
    // Loop Machine's offline blocks). Never call it from the owner's work.
    void waitIdle()
    {
        const uint64_t target = m_requested.load();
        while (isThreadAttached() && m_served.load() < target)
            m_done.wait(5);
    }

    bool isRunning() const { return isThreadAttached(); }
    float getLoad() const { return m_load.load(); }
    uint64_t getPasses() const { return m_passes.load(); }

private:
    void createEvents()
    {
        if (!m_trigger.isCreated())
            m_trigger.create(true);
        if (!m_started.isCreated())
            m_started.create(true);
        if (!m_done.isCreated())
            m_done.create(true);
    }

    void run() override
    {
        m_tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
        m_started.signal();
        // No early return on a stop flag: a stop's wake-up always gets a
        // pass, so work queued right after the start is still done.
        QZ::GP::Timer timer;
        for (;;) {
            if (m_measureLoad)
                timer.doStart();
            m_trigger.wait();
            uint64_t idleMs = 0;
            if (m_measureLoad) {
                timer.doStop();
                idleMs = timer.getShortDurationAsMS();
                timer.doStart();
            }
            // Every wake-up counted so far is served by this pass; the stop
            // flag is read before it, so a stop's own wake-up gets a pass.
            const uint64_t requested = m_requested.load();
            const bool stopAfter = m_stop.load();
            // A pass that throws is over; the next wake-up gets a pass.
            m_guard.run([this] { m_owner->doAsyncWork(); });
            m_passes.fetch_add(1);
            m_served.store(requested);
            m_done.signal();
            if (m_measureLoad) {
                timer.doStop();
                const float busyMs = float(timer.getShortDurationAsMS());
                m_load.store(0.9f * m_load.load() + 0.1f * (busyMs + 1.0f) / (float(idleMs) + busyMs + 2.0f));
            }
            // Only a flag seen before the pass ends the loop: work queued
            // while this pass ran gets the pass of the stop's wake-up.
            if (stopAfter)
                return;
        }
    }

    T* m_owner = nullptr;
    QZ::GP::ThreadGuard m_guard{"a background worker's pass"};
    std::atomic<bool> m_stop{false};
    QZ::GP::HEvent m_trigger;
    QZ::GP::HEvent m_started;
    QZ::GP::HEvent m_done;
    std::atomic<float> m_load{0.0f};
    bool m_measureLoad = false;
    std::atomic<pid_t> m_tid{0};
    std::atomic<uint64_t> m_requested{0};
    std::atomic<uint64_t> m_served{0};
    std::atomic<uint64_t> m_passes{0};
};

} // namespace QZ::MEDIA
