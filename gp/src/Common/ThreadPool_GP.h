// The threads a process shares for the work of every plug-in instance in it:
// one service clock and a pool of workers.
//
// Each piece of background work has its own WorkQueue (an instance's rack,
// its undo buffer, its program changes, its periodic service, its foot
// controller's update; the controller helper of the process). Waking a queue
// asks for one more pass of its work; wakes that arrive before the pass has
// begun merge into it, so a pass does all the work pending when it begins.
// The passes of one queue run one at a time and in order, on whichever
// worker is idle; the passes of different queues run at once, each on its
// own worker, so no queue's work ever waits behind another's. When every
// worker is busy and a queue has work, the clock starts one more; a worker
// that has had nothing to do for a few seconds ends, so an idle process runs
// the clock alone.
//
// The clock thread hands woken queues to the workers and wakes the queues
// that have a period or a time of their own when they are due. It runs no
// queue's work itself, so a slow or blocked pass never delays another
// queue's time. The clock starts with the first queue of the process and
// ends, with every worker, when the last queue is destroyed.
//
// wake() takes no lock and allocates nothing: the audio thread may call it.
#pragma once

#include "gp/src/Common/ThreadGuard_GP.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace QZ::GP {

class WorkQueue {
public:
    // work names the work in the log line of a pass that throws ("the undo
    // buffer's trimming"); pass is the work, run on a worker of the pool.
    // Registers with the process's pool (starting its clock for the first
    // queue); no pass runs before the first wake or period.
    WorkQueue(const char* work, std::function<void()> pass);
    // Stops the queue, then leaves the pool (the last queue ends its threads).
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // One more pass. Any thread, the audio thread too: no lock, no
    // allocation. Does nothing once the queue is stopped.
    void wake();
    // A pass every period (milliseconds, counted from the previous one's
    // time; 0: none); the first is due one period from now. A pass still
    // running when the next is due merges the ones it missed into one.
    void setPeriod(int milliseconds);
    // One pass after delay milliseconds (a later call moves the time).
    void wakeAfter(int milliseconds);
    // Waits until every pass asked for so far has run. Never from the
    // queue's own pass; returns at once when the queue is stopped.
    void waitIdle();
    // No pass starts after it (a pass asked for and not yet begun is
    // dropped; wake, drain then stop where it must run); waits for a
    // running pass to end, except when called from that pass.
    void stop();
    bool isStopped() const { return m_bStopped.load(std::memory_order_acquire); }

    // Passes run so far; any thread.
    uint64_t getPasses() const { return m_uPasses.load(std::memory_order_acquire); }
    // Whether a pass asked for has not yet run to its end: a wake (or a due
    // period) since the start of the last pass that ended. False once the
    // queue is stopped (what it dropped never runs). Any thread; no lock.
    bool hasWorkPending() const
    {
        const uint64_t requested = m_uRequested.load(std::memory_order_acquire);
        return !isStopped() && m_uServed.load(std::memory_order_acquire) < requested;
    }
    const ThreadGuard& getGuard() const { return m_aGuard; }

private:
    friend class ThreadPool;

    std::function<void()> m_aPass;
    ThreadGuard m_aGuard;
    // Passes asked for, and the count a pass had read when it began (all
    // asked for until then are served by it).
    std::atomic<uint64_t> m_uRequested{0};
    std::atomic<uint64_t> m_uServed{0};
    std::atomic<uint64_t> m_uPasses{0};
    std::atomic<bool> m_bStopped{false};
    // wake()'s hand-over to the clock: set while the queue is on the woken
    // stack; the link belongs to the stack.
    std::atomic<bool> m_bWoken{false};
    WorkQueue* m_pNextWoken = nullptr;
    std::atomic<int32_t> m_iWaking{0}; // wake() calls in progress
    // Under the pool's lock.
    WorkQueue* m_pNextReady = nullptr; // the ready list's link
    bool m_bReady = false;   // in the pool's ready list
    bool m_bRunning = false; // a worker runs its pass
    bool m_bTimed = false;   // in the pool's list of timed queues
    std::chrono::milliseconds m_period{0};
    std::chrono::steady_clock::time_point m_due;
};

// The process's clock and workers, for tests and measurements.
class ThreadPool {
public:
    // Threads of the pool now: the clock (while any queue exists) and the
    // workers, idle ones included.
    static int getThreadCount();
    static int getWorkerCount();
    // How long an idle worker waits for work before it ends (5 s unless a
    // test sets another); any thread.
    static void setIdleTime(std::chrono::milliseconds idle);

private:
    friend class WorkQueue;
    class Pool;
    static Pool& pool();
};

} // namespace QZ::GP
