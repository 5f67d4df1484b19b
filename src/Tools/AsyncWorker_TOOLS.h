// A worker thread that serves one owner: each time it is triggered it calls
// the owner's doAsyncWork(). Triggers that arrive while the worker is busy,
// or before it waits again, merge into one further run (the trigger is an
// auto-reset event).
//
// Start: the owner calls start(owner), which returns once the thread runs.
// Stop: the stop flag is set, the trigger signalled once more (that last run
// still calls doAsyncWork), and the thread joined.
#pragma once

#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/Thread_GP.h"

#include <atomic>
#include <cstdint>

namespace QZ::VANE::TOOLS {

template <typename Owner>
class AsyncWorker : public QZ::GP::Thread {
public:
    AsyncWorker() = default;
    ~AsyncWorker() override { stop(); }

    // Starts the thread for the owner; returns once it runs. False when the
    // thread could not be created (the owner then works without it).
    bool start(Owner* owner)
    {
        if (isThreadAttached())
            return true;
        m_pOwner = owner;
        m_bStop = false;
        m_aTrigger.create(false);
        m_aStarted.create(false);
        m_aDone.create(false);
        if (!startThread(eNormalPriority, false))
            return false;
        m_aStarted.wait();
        return true;
    }

    // Asks for one more run.
    void trigger()
    {
        m_iRequested.fetch_add(1);
        if (m_aTrigger.isCreated())
            m_aTrigger.signal();
    }

    // Sets the stop flag, triggers a last run and joins the thread.
    void stop()
    {
        if (!isThreadAttached())
            return;
        m_bStop = true;
        trigger();
        joinThread();
        m_aTrigger.destroy();
        m_aStarted.destroy();
        m_aDone.destroy();
    }

    // Waits until every trigger given so far has been served.
    void waitIdle()
    {
        const uint64_t target = m_iRequested.load();
        while (isThreadAttached() && m_iServed.load() < target)
            m_aDone.wait(5);
    }

private:
    void run() override
    {
        m_aStarted.signal();
        for (;;) {
            m_aTrigger.wait();
            // Every trigger counted so far is served by this run.
            const uint64_t requested = m_iRequested.load();
            const bool stopAfter = m_bStop.load();
            m_pOwner->doAsyncWork();
            m_iServed.store(requested);
            m_aDone.signal();
            if (stopAfter)
                return;
        }
    }

    Owner* m_pOwner = nullptr;
    std::atomic<bool> m_bStop{false};
    QZ::GP::HEvent m_aTrigger;
    QZ::GP::HEvent m_aStarted;
    QZ::GP::HEvent m_aDone;
    std::atomic<uint64_t> m_iRequested{0};
    std::atomic<uint64_t> m_iServed{0};
};

} // namespace QZ::VANE::TOOLS
