/*
 * Posts events to a running loop from three threads at once and checks that none is lost and that
 * each thread's events arrive in the order it posted them. The handler runs on the thread that
 * called run(), so its counters need no lock.
 */
#include "platform/mainloop/MainLoopPosix.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace MainLoopPosix_threads_test {

using QZ::UIA::DETAIL::MainLoopPosix;
using QZ::UIA::DETAIL::PlatformEventPosix;

namespace {
constexpr uint32_t kThread = 7; // the event class of these posts
}

TEST(MainLoopPosixThreads, PostsFromSeveralThreadsWakeTheLoopInPerThreadOrder)
{
    constexpr int kThreads = 3;
    constexpr uint64_t kPerThread = 500;
    MainLoopPosix loop; // real clock: the loop sleeps in poll until woken
    std::vector<uint64_t> next(kThreads, 0);
    uint64_t received = 0;
    bool inOrder = true;
    loop.installHandler(kThread, 1, [&](const PlatformEventPosix& e) {
        const auto thread = size_t(e.param[0]);
        // param[0] names the posting thread and param[1] its running number; threads may
        // interleave, but each must count up by one.
        inOrder &= e.param[1] == next[thread];
        next[thread] = e.param[1] + 1;
        // The 1500th event ends the run; if one were lost, run() would not return.
        if (++received == kThreads * kPerThread)
            loop.quit();
        return true;
    });

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&loop, t] {
            for (uint64_t i = 0; i < kPerThread; ++i) {
                PlatformEventPosix e;
                e.eventClass = kThread;
                e.eventKind = 1;
                e.param[0] = uint64_t(t);
                e.param[1] = i;
                loop.postEvent(e);
            }
        });
    loop.run();
    for (auto& p : posters)
        p.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, kThreads * kPerThread);
}

}  // namespace MainLoopPosix_threads_test
