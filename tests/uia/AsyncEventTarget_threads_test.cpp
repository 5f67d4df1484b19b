/*
 * Runs asynchronous delivery with real threads: workers post while the test's own thread runs the
 * main loop, and a handle is released on one thread while its target's onEvent runs on another.
 * RealLoop makes its loop the process's main one and switches delivery on, then undoes both in
 * reverse order. The order test packs thread and sequence number into each event, so the target
 * can record how far each worker has got.
 */
#include "UiaTestSupport.h"

#include "uia/src/Events/AsyncEventTarget_UIA.h"

#include <atomic>
#include <thread>

namespace AsyncEventTarget_threads_test {

using namespace uia_test;

namespace {

// Counts deliveries; its destructor releases the handle first, so that a
// delivery never runs on a half-destroyed object.
struct CountingTarget : AsyncEventTarget<EventTarget> {
    ~CountingTarget() override { releaseAsyncHandle(); }
    bool onEvent(uint32_t event, EventData*) override
    {
        // The high 16 bits select the thread and the low 16 hold its sequence number: thread 2's
        // post 300 is 0x2012C, which stores 300 in slot 2. Thread numbers must stay below the
        // array's 4 slots.
        lastPerThread[event >> 16] = event & 0xFFFF;
        ++delivered;
        return true;
    }
    uint32_t lastPerThread[4] = {0, 0, 0, 0};
    int delivered = 0;
};

// The process's loop on the real clock (woken by the posts) with delivery
// running, for one test.
struct RealLoop {
    RealLoop()
    {
        MainLoopPosix::setMain(&loop);
        AsyncEventTargetImpl::init();
    }
    ~RealLoop()
    {
        AsyncEventTargetImpl::deInit();
        MainLoopPosix::setMain(nullptr);
    }
    MainLoopPosix loop;
};

} // namespace

TEST(AsyncThreadsReal, PerThreadOrderFromSeveralThreads)
{
    RealLoop real;
    MainLoopPosix& loop = real.loop;
    {
        constexpr uint32_t kThreads = 3, kPosts = 300;
        // Lives in the inner block, so it is destroyed before real switches delivery off.
        CountingTarget target;
        bool ordered = true;
        std::vector<std::thread> workers;
        for (uint32_t t = 0; t < kThreads; ++t)
            workers.emplace_back([&target, t] {
                for (uint32_t i = 1; i <= kPosts; ++i)
                    target.postEvent(t << 16 | i);
            });
        // Ends after 3 * 300 = 900 deliveries; a single lost post would keep the test from
        // finishing.
        while (target.delivered < int(kThreads * kPosts)) {
            uint32_t before[4];
            std::copy(std::begin(target.lastPerThread), std::end(target.lastPerThread), before);
            loop.runOnce(true);
            // One run may deliver nothing from a given thread, so an unchanged number is accepted
            // and only a step back counts as disorder.
            for (uint32_t t = 0; t < kThreads; ++t)
                ordered &= target.lastPerThread[t] >= before[t];
        }
        for (auto& w : workers)
            w.join();
        EXPECT_TRUE(ordered);
        for (uint32_t t = 0; t < kThreads; ++t)
            EXPECT_EQ(target.lastPerThread[t], kPosts);
    }
}

TEST(AsyncThreadsReal, ReleaseOnAnotherThreadWaitsForTheRunningDelivery)
{
    RealLoop real;
    std::atomic<bool> delivering{false}, released{false}, releasedDuringDelivery{false};
    struct SlowTarget : AsyncEventTarget<EventTarget> {
        std::atomic<bool>* delivering;
        std::atomic<bool>* released;
        std::atomic<bool>* seen;
        bool onEvent(uint32_t, EventData*) override
        {
            // Lets the releasing thread proceed. The wait that follows is bounded because release
            // blocks until this method returns: waiting for released without a limit would
            // deadlock.
            delivering->store(true);
            // Give the releasing thread every chance to get past the guard.
            for (int i = 0; i < 20000 && !released->load(); ++i)
                std::this_thread::yield();
            seen->store(released->load());
            return true;
        }
    };
    auto* target = new SlowTarget;
    target->delivering = &delivering;
    target->released = &released;
    target->seen = &releasedDuringDelivery;
    // The three pointers must be set before this, since onEvent dereferences them.
    target->postEvent(1);
    std::thread releaser([&] {
        while (!delivering.load())
            std::this_thread::yield();
        target->releaseAsyncHandle(); // waits for the delivery
        released.store(true);
    });
    real.loop.runOnce(true);
    releaser.join();
    EXPECT_FALSE(releasedDuringDelivery.load());
    // Deleted only after the join, when the releasing thread has finished using it.
    delete target;
}

}  // namespace AsyncEventTarget_threads_test
