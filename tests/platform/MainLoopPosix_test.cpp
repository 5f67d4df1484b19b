/*
 * Drives a main loop from a single thread through timers, event handlers, posted events, nested
 * runs, descriptors, signals and the choice of process-wide loop. The fixture's loop reads a
 * manual clock, so time moves only when a test advances it or run() jumps to the next deadline.
 * pump() does one round without waiting and returns whether it found work; callbacks record what
 * they saw, and the test compares that record afterwards.
 */
#include "platform/mainloop/MainLoopPosix.h"
#include "platform/mainloop/ManualClockPosix.h"
#include "platform/mainloop/SignalWatchPosix.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

namespace MainLoopPosix_test {

using QZ::UIA::DETAIL::MainLoopPosix;
using QZ::UIA::DETAIL::ManualClockPosix;
using QZ::UIA::DETAIL::PlatformEventPosix;
using QZ::UIA::DETAIL::SignalWatchPosix;

namespace {

// Timer delays and periods are in nanoseconds; this is one millisecond.
constexpr uint64_t kMs = 1000000;
// Event classes of these tests.
constexpr uint32_t kTest = 1, kNone = 2, kPost = 3;

PlatformEventPosix loopEvent(uint32_t cls, uint32_t kind, uint64_t p0 = 0)
{
    PlatformEventPosix e;
    e.eventClass = cls;
    e.eventKind = kind;
    e.param[0] = p0;
    return e;
}

// The clock is declared before the loop that holds its address, so it is built first and destroyed
// last.
struct LoopFixture : ::testing::Test {
    ManualClockPosix clock;
    MainLoopPosix loop{&clock};
};

} // namespace

TEST_F(LoopFixture, RepeatingTimerFiresAtOnceThenEveryPeriod)
{
    std::vector<uint64_t> at;
    loop.addTimer(0, 40 * kMs, [&] { at.push_back(clock.now() / kMs); });
    EXPECT_TRUE(loop.pump());
    EXPECT_FALSE(loop.pump()); // nothing due: pump never waits
    clock.advanceMs(39);
    EXPECT_FALSE(loop.pump());
    clock.advanceMs(1);
    EXPECT_TRUE(loop.pump());
    // A loop that fell far behind fires once, then keeps the period from now.
    clock.advanceMs(200);
    // At 240 ms the timer is 160 ms late (it was due at 80), yet it fires once and is next due at
    // 240 + 40 = 280.
    loop.pump();
    clock.advanceMs(40);
    loop.pump();
    EXPECT_EQ(at, (std::vector<uint64_t>{0, 40, 240, 280}));
}

TEST_F(LoopFixture, TimerRemovedInItsOwnCallbackNeverFiresAgain)
{
    int fired = 0;
    MainLoopPosix::Id id = 0;
    // The callback reads id by reference; that works because even a timer with no delay fires from
    // pump(), not inside addTimer(), so id is already assigned.
    id = loop.addTimer(0, 10 * kMs, [&] {
        ++fired;
        loop.removeTimer(id);
    });
    loop.pump();
    clock.advanceMs(100);
    loop.pump();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(loop.hasTimer(id));
}

TEST_F(LoopFixture, OneShotTimerAndRemovalOfAnotherDueTimer)
{
    std::string order;
    MainLoopPosix::Id second = 0;
    loop.addTimer(5 * kMs, 0, [&] {
        order += "a";
        loop.removeTimer(second);
    });
    second = loop.addTimer(6 * kMs, 0, [&] { order += "b"; });
    clock.advanceMs(10);
    // Both timers are due by now. The one with the earlier deadline, 5 ms, runs first and removes
    // the other before its turn in the same round.
    loop.pump();
    clock.advanceMs(10);
    loop.pump();
    EXPECT_EQ(order, "a");
}

TEST_F(LoopFixture, HandlersNewestFirstUntilOneHandles)
{
    std::string calls;
    loop.installHandler(kTest, 1, [&](const PlatformEventPosix&) { calls += "old;"; return true; });
    // Returning false passes the event on to the next older handler, while true ends the walk.
    // Class and kind must both match, so the handler for kind 2 stays silent.
    const auto passOn = loop.installHandler(kTest, 1, [&](const PlatformEventPosix&) { calls += "new;"; return false; });
    loop.installHandler(kTest, 2, [&](const PlatformEventPosix&) { calls += "other;"; return true; });

    EXPECT_TRUE(loop.sendEvent(loopEvent(kTest, 1)));
    EXPECT_EQ(calls, "new;old;");
    loop.removeHandler(passOn);
    calls.clear();
    EXPECT_TRUE(loop.sendEvent(loopEvent(kTest, 1)));
    EXPECT_EQ(calls, "old;");
    EXPECT_FALSE(loop.sendEvent(loopEvent(kNone, 1)));
}

TEST_F(LoopFixture, HandlerThatRemovesTheNextOneStopsItsCall)
{
    MainLoopPosix::Id older = loop.installHandler(kTest, 1, [](const PlatformEventPosix&) { return true; });
    loop.installHandler(kTest, 1, [&](const PlatformEventPosix&) {
        loop.removeHandler(older);
        return false;
    });
    // The older handler would have returned true, so false shows it was not called.
    EXPECT_FALSE(loop.sendEvent(loopEvent(kTest, 1)));
}

TEST_F(LoopFixture, PostsAreDispatchedInOrderOnlyByTheLoop)
{
    std::vector<uint64_t> seen;
    loop.installHandler(kPost, 1, [&](const PlatformEventPosix& e) {
        seen.push_back(e.param[0]);
        if (e.param[0] == 1)
            loop.postEvent(loopEvent(kPost, 1, 99)); // handled in the next round
        return true;
    });
    loop.postEvent(loopEvent(kPost, 1, 1));
    loop.postEvent(loopEvent(kPost, 1, 2));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(loop.getPendingPostCount(), 2u);
    // This round takes the two posts already queued; 99, posted from inside the handler, waits for
    // the next pump().
    loop.pump();
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2}));
    loop.pump();
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 99}));
    // A post that no handler takes is dropped.
    loop.postEvent(loopEvent(kNone, 1));
    loop.pump();
    EXPECT_EQ(loop.getPendingPostCount(), 0u);
}

TEST_F(LoopFixture, NestedRunsEndInnermostFirst)
{
    std::string log;
    // Virtual time: run() jumps the manual clock to each timer's deadline.
    loop.addTimer(10 * kMs, 0, [&] {
        log += "inner-start;";
        loop.run();
        log += "inner-end@" + std::to_string(clock.now() / kMs) + ";";
    });
    loop.addTimer(20 * kMs, 0, [&] {
        log += "depth" + std::to_string(loop.getRunDepth()) + ";";
        loop.quit();
    });
    loop.addTimer(30 * kMs, 0, [&] {
        log += "depth" + std::to_string(loop.getRunDepth()) + ";";
        loop.quit();
    });
    // The timer at 10 ms starts a second run inside this one. The quit at 20 ms ends only that
    // inner run, and the quit at 30 ms, back at depth 1, ends this one.
    loop.run();
    EXPECT_EQ(log, "inner-start;depth2;inner-end@20;depth1;");
    EXPECT_EQ(loop.getRunDepth(), 0);
    loop.quit(); // no run: nothing to end
    EXPECT_EQ(loop.getRunDepth(), 0);
}

TEST_F(LoopFixture, ReadyDescriptorRunsItsCallback)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int calls = 0;
    ASSERT_TRUE(loop.addDescriptor(fds[0], POLLIN, [&](short revents) {
        ++calls;
        EXPECT_TRUE(revents & POLLIN);
        char c;
        // Takes the byte out of the pipe; poll reports a descriptor as readable for as long as
        // data waits in it.
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
    }));
    EXPECT_FALSE(loop.addDescriptor(fds[0], POLLIN, [](short) {}));
    EXPECT_FALSE(loop.pump());
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(loop.pump());
    EXPECT_EQ(calls, 1);
    loop.removeDescriptor(fds[0]);
    // The byte left unread keeps the descriptor readable, so the false below comes from the
    // removal and not from an idle pipe.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_FALSE(loop.pump());
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(LoopFixture, SignalsArriveOnTheLoopAndStopRestoresTheirHandlers)
{
    std::vector<int> seen;
    {
        SignalWatchPosix watch;
        ASSERT_TRUE(watch.start(loop, {SIGTERM, SIGINT}, [&](int sig) { seen.push_back(sig); }));
        SignalWatchPosix second;
        // A second watch is refused while the first one holds the signal.
        EXPECT_FALSE(second.start(loop, {SIGTERM}, [](int) {}));
        ::raise(SIGTERM);
        ::raise(SIGINT);
        EXPECT_TRUE(seen.empty()); // nothing runs inside the signal handler
        loop.pump();
    }
    EXPECT_EQ(seen, (std::vector<int>{SIGTERM, SIGINT}));
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    // The watch was destroyed at the end of the block above, which put the default action back.
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(MainLoopPosix, SetMainReplacesAndRestoresTheProcessLoop)
{
    MainLoopPosix mine;
    MainLoopPosix* previous = MainLoopPosix::setMain(&mine);
    EXPECT_EQ(&MainLoopPosix::getMain(), &mine);
    MainLoopPosix::setMain(nullptr);
    EXPECT_EQ(&MainLoopPosix::getMain(), previous);
    {
        MainLoopPosix shortLived;
        // Destroyed while still the main loop, so its destructor has to take it out of that place.
        MainLoopPosix::setMain(&shortLived);
    }
    EXPECT_EQ(&MainLoopPosix::getMain(), previous); // never a dangling main loop
}

}  // namespace MainLoopPosix_test
