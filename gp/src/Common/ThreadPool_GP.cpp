#include "gp/src/Common/ThreadPool_GP.h"

#include "gp/src/Common/HEvent_GP.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace QZ::GP {

namespace {

// The queue whose pass the calling thread runs (a pass that stops its own
// queue does not wait for itself).
thread_local const WorkQueue* t_pRunningQueue = nullptr;

void nameThread(const char* name)
{
    (void)::pthread_setname_np(::pthread_self(), name);
}

// How soon the clock tries again what failed (a thread that could not start,
// a round that threw).
constexpr int kRetryMilliseconds = 50;

// Milliseconds from now until a time, rounded up (a wait never ends early).
int millisecondsUntil(std::chrono::steady_clock::time_point due)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 3600000));
}

} // namespace

class ThreadPool::Pool {
public:
    Pool() { m_aClockWake.create(); }

    void attach();
    void detach();
    // wake()'s part: the queue onto the woken stack and the clock woken.
    void pushWoken(WorkQueue& queue);
    void setTimer(WorkQueue& queue, std::chrono::milliseconds delay, bool periodic);
    void clearTimer(WorkQueue& queue);
    void waitIdle(WorkQueue& queue);
    void stop(WorkQueue& queue);

    int threads() const { return m_iThreads.load(std::memory_order_acquire); }
    int workers() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<int>(m_workers.size()) - m_iFinished;
    }
    void setIdleTime(std::chrono::milliseconds idle) { m_iIdleMs.store(idle.count(), std::memory_order_relaxed); }

private:
    struct Worker {
        std::thread thread;
        std::condition_variable wake;
        Worker* nextIdle = nullptr; // the idle stack's link
        bool idle = false;     // on the idle stack
        bool promised = false; // sent for a ready queue
        bool finished = false; // its loop has ended
    };

    // The clock's and the workers' own steps allocate nothing (the ready
    // list and the idle stack are linked through their entries); a round
    // that throws all the same is logged by the loop's guard and the next
    // round goes on.
    void clockLoop();
    void clockRound(std::list<Worker>& finished);
    void workerLoop(Worker& worker);
    void workerRounds(Worker& worker, std::unique_lock<std::mutex>& hold);
    // Runs one pass of the first ready queue; called and returns with the
    // lock held.
    void runReady(std::unique_lock<std::mutex>& hold);
    // The woken stack into the ready list, oldest wake first.
    void takeWokenLocked();
    void makeReadyLocked(WorkQueue& queue);
    WorkQueue* popReadyLocked();
    void removeReadyLocked(WorkQueue& queue);
    void pushIdleLocked(Worker& worker);
    Worker* popIdleLocked();
    void removeIdleLocked(Worker& worker);
    // Wakes the timed queues that are due; the next time one is due.
    std::chrono::steady_clock::time_point runTimersLocked();
    // Sends an idle worker, or starts one, for every ready queue that no
    // worker is on its way to.
    void staffLocked();
    void startWorkerLocked();
    // Moves the workers whose loops have ended to finished, to be joined
    // outside the lock.
    void collectFinishedLocked(std::list<Worker>& finished);
    void stopThreads();

    mutable std::mutex m_lock;
    std::mutex m_lifeLock; // orders attach and detach
    std::condition_variable m_passDone;
    WorkQueue* m_pReadyHead = nullptr;
    WorkQueue* m_pReadyTail = nullptr;
    int m_iReady = 0;
    std::vector<WorkQueue*> m_timed;
    std::list<Worker> m_workers;
    Worker* m_pIdle = nullptr;
    int m_iPromised = 0;
    int m_iFinished = 0;
    int m_iQueues = 0;
    bool m_bStopping = false;
    std::thread m_clock;
    HEvent m_aClockWake;
    ThreadGuard m_aClockGuard{"the service clock's round"};
    ThreadGuard m_aWorkerGuard{"a worker's round"};
    std::atomic<WorkQueue*> m_pWoken{nullptr};
    std::atomic<int> m_iThreads{0};
    std::atomic<int64_t> m_iIdleMs{5000};
};

// ---- life

void ThreadPool::Pool::attach()
{
    const std::lock_guard<std::mutex> life(m_lifeLock);
    const std::lock_guard<std::mutex> hold(m_lock);
    ++m_iQueues;
    if (m_clock.joinable())
        return;
    m_bStopping = false;
    try {
        m_clock = std::thread([this] { clockLoop(); });
        m_iThreads.fetch_add(1, std::memory_order_acq_rel);
    } catch (const std::exception& error) {
        // Without a clock no pass runs; the next queue made tries again.
        std::fprintf(stderr, "Korvane: the service clock could not start (%s)\n", error.what());
    }
}

void ThreadPool::Pool::detach()
{
    const std::lock_guard<std::mutex> life(m_lifeLock);
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (--m_iQueues > 0)
            return;
    }
    stopThreads();
}

void ThreadPool::Pool::stopThreads()
{
    // Every queue has stopped, so no worker runs a pass: each is idle or
    // about to be.
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_bStopping = true;
        for (Worker* worker = m_pIdle; worker != nullptr; worker = worker->nextIdle)
            worker->wake.notify_one();
    }
    m_aClockWake.signal();
    if (m_clock.joinable()) {
        m_clock.join();
        m_iThreads.fetch_sub(1, std::memory_order_acq_rel);
    }
    std::list<Worker> workers;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        for (Worker& worker : m_workers)
            worker.wake.notify_one();
        workers.splice(workers.end(), m_workers);
        hold.unlock();
        for (Worker& worker : workers)
            if (worker.thread.joinable())
                worker.thread.join();
        hold.lock();
        m_pIdle = nullptr;
        m_iPromised = 0;
        m_iFinished = 0;
        m_bStopping = false;
    }
}

// ---- the clock

void ThreadPool::Pool::clockLoop()
{
    nameThread("korvane-clock");
    std::list<Worker> finished;
    for (;;) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (m_bStopping)
                break;
        }
        if (!m_aClockGuard.run([&] { clockRound(finished); }))
            m_aClockWake.wait(kRetryMilliseconds); // what failed is tried again soon, not in a tight loop
    }
    for (Worker& worker : finished)
        if (worker.thread.joinable())
            worker.thread.join();
}

void ThreadPool::Pool::clockRound(std::list<Worker>& finished)
{
    std::chrono::steady_clock::time_point next;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_bStopping)
            return;
        takeWokenLocked();
        next = runTimersLocked();
        staffLocked();
        collectFinishedLocked(finished);
    }
    for (Worker& worker : finished)
        if (worker.thread.joinable())
            worker.thread.join();
    finished.clear();
    // A ready queue left without a worker (none could start) is staffed
    // again at the next round.
    bool unstaffed = false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        unstaffed = m_iReady > m_iPromised && !m_bStopping;
    }
    if (unstaffed)
        next = std::min(next, std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMilliseconds));
    m_aClockWake.wait(next == std::chrono::steady_clock::time_point::max() ? -1 : millisecondsUntil(next));
}

void ThreadPool::Pool::pushWoken(WorkQueue& queue)
{
    WorkQueue* head = m_pWoken.load(std::memory_order_relaxed);
    do
        queue.m_pNextWoken = head;
    while (!m_pWoken.compare_exchange_weak(head, &queue, std::memory_order_release, std::memory_order_relaxed));
    m_aClockWake.signal();
}

void ThreadPool::Pool::takeWokenLocked()
{
    WorkQueue* newest = m_pWoken.exchange(nullptr, std::memory_order_acquire);
    // The links stay ours until the flags are cleared: reverse them first.
    WorkQueue* oldest = nullptr;
    while (newest != nullptr) {
        WorkQueue* next = newest->m_pNextWoken;
        newest->m_pNextWoken = oldest;
        oldest = newest;
        newest = next;
    }
    while (oldest != nullptr) {
        WorkQueue* queue = oldest;
        oldest = queue->m_pNextWoken;
        queue->m_bWoken.store(false, std::memory_order_release);
        makeReadyLocked(*queue);
    }
}

void ThreadPool::Pool::makeReadyLocked(WorkQueue& queue)
{
    // A running queue is put back by its worker when its pass ends.
    if (queue.m_bReady || queue.m_bRunning || queue.m_bStopped.load(std::memory_order_acquire))
        return;
    queue.m_bReady = true;
    queue.m_pNextReady = nullptr;
    if (m_pReadyTail != nullptr)
        m_pReadyTail->m_pNextReady = &queue;
    else
        m_pReadyHead = &queue;
    m_pReadyTail = &queue;
    ++m_iReady;
}

WorkQueue* ThreadPool::Pool::popReadyLocked()
{
    WorkQueue* queue = m_pReadyHead;
    if (queue == nullptr)
        return nullptr;
    m_pReadyHead = queue->m_pNextReady;
    if (m_pReadyHead == nullptr)
        m_pReadyTail = nullptr;
    queue->m_pNextReady = nullptr;
    queue->m_bReady = false;
    --m_iReady;
    return queue;
}

void ThreadPool::Pool::removeReadyLocked(WorkQueue& queue)
{
    if (!queue.m_bReady)
        return;
    WorkQueue* before = nullptr;
    for (WorkQueue* q = m_pReadyHead; q != nullptr; before = q, q = q->m_pNextReady) {
        if (q != &queue)
            continue;
        (before != nullptr ? before->m_pNextReady : m_pReadyHead) = q->m_pNextReady;
        if (m_pReadyTail == q)
            m_pReadyTail = before;
        break;
    }
    queue.m_pNextReady = nullptr;
    queue.m_bReady = false;
    --m_iReady;
}

void ThreadPool::Pool::pushIdleLocked(Worker& worker)
{
    worker.idle = true;
    worker.nextIdle = m_pIdle;
    m_pIdle = &worker;
}

ThreadPool::Pool::Worker* ThreadPool::Pool::popIdleLocked()
{
    Worker* worker = m_pIdle;
    if (worker != nullptr) {
        m_pIdle = worker->nextIdle;
        worker->nextIdle = nullptr;
        worker->idle = false;
    }
    return worker;
}

void ThreadPool::Pool::removeIdleLocked(Worker& worker)
{
    if (!worker.idle)
        return;
    for (Worker** link = &m_pIdle; *link != nullptr; link = &(*link)->nextIdle) {
        if (*link == &worker) {
            *link = worker.nextIdle;
            break;
        }
    }
    worker.nextIdle = nullptr;
    worker.idle = false;
}

std::chrono::steady_clock::time_point ThreadPool::Pool::runTimersLocked()
{
    const auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (size_t i = 0; i < m_timed.size();) {
        WorkQueue& queue = *m_timed[i];
        if (queue.m_due <= now) {
            queue.m_uRequested.fetch_add(1, std::memory_order_acq_rel);
            makeReadyLocked(queue);
            if (queue.m_period.count() == 0) {
                queue.m_bTimed = false;
                m_timed.erase(m_timed.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            queue.m_due += queue.m_period;
            if (queue.m_due <= now)
                queue.m_due = now + queue.m_period; // a late clock catches up at once
        }
        next = std::min(next, queue.m_due);
        ++i;
    }
    return next;
}

void ThreadPool::Pool::setTimer(WorkQueue& queue, std::chrono::milliseconds delay, bool periodic)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (queue.m_bStopped.load(std::memory_order_acquire))
            return;
        queue.m_period = periodic ? delay : std::chrono::milliseconds(0);
        queue.m_due = std::chrono::steady_clock::now() + delay;
        if (!queue.m_bTimed) {
            queue.m_bTimed = true;
            m_timed.push_back(&queue);
        }
    }
    m_aClockWake.signal();
}

void ThreadPool::Pool::clearTimer(WorkQueue& queue)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (!queue.m_bTimed)
        return;
    queue.m_bTimed = false;
    m_timed.erase(std::remove(m_timed.begin(), m_timed.end(), &queue), m_timed.end());
}

// ---- the workers

void ThreadPool::Pool::staffLocked()
{
    while (m_iReady > m_iPromised && !m_bStopping) {
        if (Worker* worker = popIdleLocked()) {
            worker->promised = true;
            ++m_iPromised;
            worker->wake.notify_one();
            continue;
        }
        const size_t before = m_workers.size();
        startWorkerLocked();
        if (m_workers.size() == before)
            return; // no thread now: the clock's next round tries again
    }
}

void ThreadPool::Pool::startWorkerLocked()
{
    try {
        Worker& worker = m_workers.emplace_back();
        worker.promised = true;
        try {
            worker.thread = std::thread([this, &worker] { workerLoop(worker); });
        } catch (...) {
            m_workers.pop_back();
            throw;
        }
    } catch (const std::exception&) {
        return; // no thread now (no memory, or the system's limit): tried again later
    }
    ++m_iPromised;
    m_iThreads.fetch_add(1, std::memory_order_acq_rel);
}

void ThreadPool::Pool::workerLoop(Worker& worker)
{
    nameThread("korvane-worker");
    std::unique_lock<std::mutex> hold(m_lock, std::defer_lock);
    // The rounds return when the worker ends; one that throws ends it too
    // (the clock starts another for work that waits), never the process.
    m_aWorkerGuard.run([&] { workerRounds(worker, hold); });
    if (!hold.owns_lock())
        hold.lock();
    removeIdleLocked(worker);
    if (worker.promised) {
        worker.promised = false;
        --m_iPromised;
        m_aClockWake.signal();
    }
    worker.finished = true;
    ++m_iFinished;
    m_iThreads.fetch_sub(1, std::memory_order_acq_rel);
}

void ThreadPool::Pool::workerRounds(Worker& worker, std::unique_lock<std::mutex>& hold)
{
    hold.lock();
    for (;;) {
        if (worker.promised) {
            worker.promised = false;
            --m_iPromised;
        }
        if (m_pReadyHead != nullptr) {
            runReady(hold);
            continue;
        }
        if (m_bStopping)
            return;
        pushIdleLocked(worker);
        const auto idle = std::chrono::milliseconds(m_iIdleMs.load(std::memory_order_relaxed));
        worker.wake.wait_for(hold, idle, [&] { return worker.promised || m_bStopping; });
        if (!worker.promised)
            return; // not sent for work in its idle time, or the pool ends: it ends
    }
}

void ThreadPool::Pool::runReady(std::unique_lock<std::mutex>& hold)
{
    WorkQueue& queue = *popReadyLocked();
    const uint64_t requested = queue.m_uRequested.load(std::memory_order_acquire);
    if (queue.m_bStopped.load(std::memory_order_acquire) ||
        requested == queue.m_uServed.load(std::memory_order_relaxed))
        return; // served meanwhile by the pass before
    queue.m_bRunning = true;
    hold.unlock();
    t_pRunningQueue = &queue;
    queue.m_aGuard.run(queue.m_aPass);
    t_pRunningQueue = nullptr;
    hold.lock();
    queue.m_uServed.store(requested, std::memory_order_release);
    queue.m_uPasses.fetch_add(1, std::memory_order_acq_rel);
    queue.m_bRunning = false;
    // Asked for again while it ran: another pass (this worker takes it
    // unless another idle one does first).
    if (queue.m_uRequested.load(std::memory_order_acquire) != requested)
        makeReadyLocked(queue);
    m_passDone.notify_all();
}

void ThreadPool::Pool::collectFinishedLocked(std::list<Worker>& finished)
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        const auto next = std::next(it);
        if (it->finished) {
            finished.splice(finished.end(), m_workers, it);
            --m_iFinished;
        }
        it = next;
    }
}

// ---- a queue's end and its waits

void ThreadPool::Pool::stop(WorkQueue& queue)
{
    queue.m_bStopped.store(true, std::memory_order_seq_cst);
    // A wake that saw the queue open finishes its push first.
    while (queue.m_iWaking.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    std::unique_lock<std::mutex> hold(m_lock);
    takeWokenLocked(); // the queue's own entry leaves the stack; the others are ready now
    removeReadyLocked(queue);
    if (queue.m_bTimed) {
        queue.m_bTimed = false;
        m_timed.erase(std::remove(m_timed.begin(), m_timed.end(), &queue), m_timed.end());
    }
    staffLocked();
    m_passDone.notify_all(); // waitIdle calls on the queue return
    if (t_pRunningQueue != &queue)
        m_passDone.wait(hold, [&] { return !queue.m_bRunning; });
}

void ThreadPool::Pool::waitIdle(WorkQueue& queue)
{
    const uint64_t target = queue.m_uRequested.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> hold(m_lock);
    m_passDone.wait(hold, [&] {
        return queue.m_bStopped.load(std::memory_order_acquire) ||
               queue.m_uServed.load(std::memory_order_acquire) >= target;
    });
}

// ---- ThreadPool

ThreadPool::Pool& ThreadPool::pool()
{
    // Never destroyed: queues of static objects may outlive the statics of
    // this file at the process's end.
    static Pool* const s_pPool = new Pool();
    return *s_pPool;
}

int ThreadPool::getThreadCount() { return pool().threads(); }

int ThreadPool::getWorkerCount() { return pool().workers(); }

void ThreadPool::setIdleTime(std::chrono::milliseconds idle) { pool().setIdleTime(idle); }

// ---- WorkQueue

WorkQueue::WorkQueue(const char* work, std::function<void()> pass) : m_aPass(std::move(pass)), m_aGuard(work)
{
    ThreadPool::pool().attach();
}

WorkQueue::~WorkQueue()
{
    stop();
    ThreadPool::pool().detach();
}

void WorkQueue::wake()
{
    m_iWaking.fetch_add(1, std::memory_order_seq_cst);
    if (!m_bStopped.load(std::memory_order_seq_cst)) {
        m_uRequested.fetch_add(1, std::memory_order_acq_rel);
        if (!m_bWoken.exchange(true, std::memory_order_acq_rel))
            ThreadPool::pool().pushWoken(*this);
    }
    m_iWaking.fetch_sub(1, std::memory_order_seq_cst);
}

void WorkQueue::setPeriod(int milliseconds)
{
    if (milliseconds > 0)
        ThreadPool::pool().setTimer(*this, std::chrono::milliseconds(milliseconds), true);
    else
        ThreadPool::pool().clearTimer(*this);
}

void WorkQueue::wakeAfter(int milliseconds)
{
    ThreadPool::pool().setTimer(*this, std::chrono::milliseconds(std::max(milliseconds, 0)), false);
}

void WorkQueue::waitIdle() { ThreadPool::pool().waitIdle(*this); }

void WorkQueue::stop() { ThreadPool::pool().stop(*this); }

} // namespace QZ::GP
