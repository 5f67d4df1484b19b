#include "gp/src/Common/HEvent_GP.h"
#include "gp/src/Common/Thread_GP.h"
#include "support/BlockedThread.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace Thread_threads_test {

using QZ::GP::HThread;
using QZ::GP::MainThread;
using QZ::GP::Thread;
using QZ::GP::ThreadDefinitions;

namespace {

// The threads of this process (one entry each under /proc/self/task).
size_t processThreadCount()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator()));
}

// The ids of this process's threads.
std::set<std::string> processThreadIds()
{
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(task.path().filename().string());
    return ids;
}

// Whether a thread of this process that is not among known has gone to
// sleep (its state 'S' in /proc: blocked in a wait).
bool aNewThreadSleeps(const std::set<std::string>& known)
{
    for (const std::string& id : processThreadIds()) {
        if (known.count(id) != 0)
            continue;
        if (test_support::isBlockedInAWait(id))
            return true;
    }
    return false;
}

class CountingThread : public Thread {
public:
    void run() override
    {
        ran.fetch_add(1);
        HThread::_getHCurrentThread(seen);
    }
    std::atomic<int> ran{0};
    HThread seen;
};

class SelfDeletingThread : public Thread {
public:
    explicit SelfDeletingThread(std::atomic<int>& destroyed) : m_destroyed(destroyed)
    {
        setDeleteSelf(true);
    }
    ~SelfDeletingThread() override { m_destroyed.fetch_add(1); }
    void run() override {}

private:
    std::atomic<int>& m_destroyed;
};

} // namespace

TEST(ThreadPriority, TableGivesSchedulerPriorities)
{
    const int32_t expected[] = {31, 37, 25, 47, 43, 31, 21, 25};
    for (int32_t c = 0; c < 8; ++c)
        EXPECT_EQ(ThreadDefinitions::Priority(c).get(), expected[c]) << c;
    EXPECT_EQ(ThreadDefinitions::Priority(8).get(), 31);
    EXPECT_EQ(ThreadDefinitions::Priority(-1).get(), 31);
}

TEST(Thread, StartsJoinsAndRunsOnItsOwnThread)
{
    CountingThread t;
    EXPECT_EQ(t.getSchedulerPriority().get(), 31);
    ASSERT_TRUE(t.startThread());
    EXPECT_TRUE(t.isThreadAttached());
    EXPECT_TRUE(t.startThread()); // started already: nothing happens
    t.getThreadHandle().waitTermination();
    EXPECT_TRUE(t.getThreadHandle().isJoined());
    EXPECT_EQ(t.ran.load(), 1);
    EXPECT_TRUE(t.seen == t.getThreadHandle());
    HThread self;
    HThread::_getHCurrentThread(self);
    EXPECT_FALSE(self == t.getThreadHandle());
    EXPECT_TRUE(t.getThreadHandle().close()); // joined: not detached again
    EXPECT_FALSE(t.getThreadHandle().close());
    t.getThreadHandle().clear();
}

TEST(Thread, EveryPriorityClassStartsWithTheDefaultPolicy)
{
    // The priority table reaches no scheduler here: every class must start.
    struct Holding : Thread {
        QZ::GP::HEvent release;
        std::atomic<int> ran{0};
        void run() override
        {
            release.wait();
            ran.fetch_add(1);
        }
    };
    for (int c = 0; c < 8; ++c) {
        Holding t;
        ASSERT_TRUE(t.release.create(true));
        ASSERT_TRUE(t.startThread(ThreadDefinitions::ePriority(c))) << c;
        EXPECT_EQ(t.getPriorityClass(), c);
        EXPECT_EQ(t.getSchedulerPriority(), ThreadDefinitions::Priority(c));
        EXPECT_EQ(t.getThreadHandle().getPriority().get(), 0);
        EXPECT_EQ(t.getThreadHandle().setPriority(ThreadDefinitions::Priority(c)), 0);
        t.release.signal();
        t.joinThread();
        EXPECT_FALSE(t.isThreadAttached());
        EXPECT_EQ(t.ran.load(), 1);
        t.release.destroy();
    }
}

TEST(Thread, StartSuspendedRunsOnlyAfterStart)
{
    const std::set<std::string> before = processThreadIds();
    CountingThread t;
    ASSERT_TRUE(t.startThread(ThreadDefinitions::eNormalPriority, true));
    ASSERT_NE(t.getThreadHandle().getStartEvent(), nullptr);
    // The new thread blocks on its start event: a thread that ran at once
    // would end without ever waiting.
    ASSERT_TRUE(test_support::waitUntil(std::chrono::seconds(10), [&] { return aNewThreadSleeps(before); }));
    EXPECT_EQ(t.ran.load(), 0);
    t.getThreadHandle().start();
    t.joinThread();
    EXPECT_EQ(t.ran.load(), 1);
}

TEST(Thread, StartAfterTheJoinLeavesTheThreadJoined)
{
    // Without a start event, start() releases nothing; a joined thread must
    // not be detached or joined again afterwards.
    CountingThread t;
    ASSERT_TRUE(t.startThread());
    EXPECT_EQ(t.getThreadHandle().getStartEvent(), nullptr);
    t.getThreadHandle().waitTermination();
    t.getThreadHandle().start();
    EXPECT_TRUE(t.getThreadHandle().isJoined());
    t.getThreadHandle().waitTermination(); // joined already: returns at once
    EXPECT_TRUE(t.getThreadHandle().close());
    t.getThreadHandle().clear();
    EXPECT_EQ(t.ran.load(), 1);
}

TEST(Thread, CloseDetachesAThreadNobodyJoined)
{
    QZ::GP::HEvent go;
    ASSERT_TRUE(go.create(true));
    struct Waiter : Thread {
        QZ::GP::HEvent* event = nullptr;
        std::atomic<bool> done{false};
        void run() override
        {
            event->wait();
            done = true;
        }
    } t;
    t.event = &go;
    ASSERT_TRUE(t.startThread());
    EXPECT_TRUE(t.getThreadHandle().close()); // detached; keeps running
    EXPECT_FALSE(t.isThreadAttached());
    go.signal();
    while (!t.done.load())
        std::this_thread::yield();
    // Once run() has reported its end, execute() touches the object no more.
    go.destroy();
}

TEST(Thread, DeleteSelfThreadDeletesItsObjectAndClosesItsHandle)
{
    std::atomic<int> destroyed{0};
    const size_t before = processThreadCount();
    for (int i = 0; i < 20; ++i) {
        auto* t = new SelfDeletingThread(destroyed);
        ASSERT_TRUE(t->startThread()); // the object is not touched after this
    }
    test_support::waitUntil(std::chrono::seconds(5), [&] { return destroyed.load() == 20; },
                            test_support::pauseBetweenPolls(std::chrono::milliseconds(1)));
    EXPECT_EQ(destroyed.load(), 20);
    // The detached threads end after their objects: nothing is left running
    // into the next test.
    EXPECT_TRUE(test_support::waitUntil(std::chrono::seconds(5), [&] { return processThreadCount() <= before; },
                                        test_support::pauseBetweenPolls(std::chrono::milliseconds(1))))
        << processThreadCount() << " threads, " << before << " before";
}

TEST(Thread, ExecuteRejectsANullArgument)
{
    EXPECT_EQ(Thread::execute(nullptr), -1);
}

TEST(Thread, FailedCreationIsReportedAndRetried)
{
    // A stack below the system minimum is refused when the attributes are set.
    CountingThread t;
    EXPECT_FALSE(t.getThreadHandle().create(&t, ThreadDefinitions::Priority(0), 1u, false));
    EXPECT_FALSE(t.isThreadAttached());
    ASSERT_TRUE(t.startThread());
    t.joinThread();
    EXPECT_EQ(t.ran.load(), 1);
}

TEST(Thread, StaticInitRegistersOneDefaultMainThread)
{
    ASSERT_EQ(Thread::getMain(), nullptr);
    ASSERT_TRUE(Thread::staticInit());
    Thread* main = Thread::getMain();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Thread::getDefaultMain(), main);
    EXPECT_FALSE(Thread::staticInit());
    EXPECT_EQ(Thread::getMain(), main);
    HThread self;
    HThread::_getHCurrentThread(self);
    EXPECT_TRUE(main->getThreadHandle() == self);
    Thread::staticDeInit();
    EXPECT_EQ(Thread::getMain(), nullptr);
    EXPECT_FALSE(Thread::isStaticInitialised());

    // A main thread registered by the program itself is left alone.
    {
        MainThread own;
        ASSERT_TRUE(Thread::staticInit());
        EXPECT_EQ(Thread::getMain(), &own);
        EXPECT_EQ(Thread::getDefaultMain(), nullptr);
        Thread::staticDeInit();
        EXPECT_EQ(Thread::getMain(), &own);
    }
    EXPECT_EQ(Thread::getMain(), nullptr);
}

TEST(HThread, StaticHelpersSleepAndYield)
{
    const auto t0 = std::chrono::steady_clock::now();
    HThread::sleepCurrentThread(5);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(5));
    HThread::yieldCurrentThread();
    HThread empty;
    EXPECT_EQ(empty.getOSHandle(), nullptr);
    empty.waitTermination(); // nothing attached: nothing happens
    EXPECT_FALSE(empty.close());
}

}  // namespace Thread_threads_test
