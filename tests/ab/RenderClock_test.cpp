// The render clock: readings within microseconds of the monotonic clock while
// the clock itself is read only at anchors, through a slewed clock, counters
// that jump and interrupted readings; and on this processor, readings between
// the clock's readings around them.
#include "ab/src/RenderClock_AB.h"

#include "gp/src/Common/Timer_GP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace RenderClock_test {

using namespace QZ::AB;

// A scripted counter (4 GHz) and clock: the test sets both readings; a clock
// reading can be interrupted (the thread taken off the processor for a while
// in its middle: the clock reads that much later, the counter runs on).
struct ScriptedSource {
    static inline uint64_t s_count = 0;
    static inline int64_t s_nanoseconds = 0;
    static inline int64_t s_interruption = 0;
    static inline int s_clockReads = 0;
    static uint64_t count() { return s_count; }
    static int64_t nanoseconds()
    {
        ++s_clockReads;
        s_count += uint64_t(s_interruption) * 4;
        return s_nanoseconds + s_interruption;
    }
};

using ScriptedClock = BasicRenderClock<ScriptedSource>;

constexpr int64_t kStart = 7'000'000'000; // the clock at the test's start
constexpr uint64_t kFirstCount = 123'456'789;
constexpr int64_t kStep = 500'000; // one reading every half millisecond
constexpr int64_t kMs = 1'000'000;

// What the counter does at clock time t (nanoseconds since the start).
struct Case {
    const char* name;
    std::function<uint64_t(int64_t t)> count;
    int64_t disturbanceEnd; // after it (and a measuring stretch) the clock counts again
    int64_t interruption = 0;
    int64_t interruptedFrom = -1, interruptedTo = -1;
};

uint64_t at4GHz(int64_t t)
{
    return kFirstCount + uint64_t(t) * 4;
}

TEST(RenderClock, ReadsTheClockOnlyAtAnchorsOnceItHasMeasuredTheRate)
{
    ScriptedClock clock(true);
    ScriptedSource::s_clockReads = 0;
    ScriptedSource::s_interruption = 0;
    int readsBeforeCounting = 0;
    for (int64_t t = 0; t <= 1000 * kMs; t += kStep) {
        ScriptedSource::s_nanoseconds = kStart + t;
        ScriptedSource::s_count = at4GHz(t);
        EXPECT_NEAR(double(clock.now()), double(kStart + t), 1.0) << "at " << t;
        if (!clock.isCounting())
            readsBeforeCounting = ScriptedSource::s_clockReads;
    }
    EXPECT_TRUE(clock.isCounting());
    // Every reading before 10 ms is the clock's (the first one anchors); the
    // one at 10 ms measures the rate; then one clock reading per 20 ms anchor.
    EXPECT_EQ(readsBeforeCounting, 20);
    const int anchors = ScriptedSource::s_clockReads - readsBeforeCounting;
    EXPECT_GE(anchors, 990 / 20 - 1);
    EXPECT_LE(anchors, 990 / 20 + 1);
}

TEST(RenderClock, StaysWithinMicrosecondsOfTheClockWhateverTheCounterDoes)
{
    const std::vector<Case> cases = {
        // The system slews the clock 0.05 % faster than the counter's measured
        // rate after 50 ms: without new anchors a reading would be half a
        // millisecond off after a second.
        {"slewed clock",
         [](int64_t t) {
             const int64_t slewed = t < 50 * kMs ? t : 50 * kMs + int64_t(double(t - 50 * kMs) / 1.0005);
             return at4GHz(slewed);
         },
         0},
        // Another core's counter, a second behind, from 300 ms on.
        {"counter back", [](int64_t t) { return at4GHz(t) - (t < 300 * kMs ? 0 : 4'000'000'000); }, 300 * kMs},
        // A counter a second ahead from 300 ms on (a resumed machine).
        {"counter ahead", [](int64_t t) { return at4GHz(t) + (t < 300 * kMs ? 0 : 4'000'000'000); }, 300 * kMs},
        // From 300 to 400 ms every clock reading is interrupted for a
        // millisecond.
        {"interrupted readings", at4GHz, 400 * kMs, kMs, 300 * kMs, 400 * kMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClock clock(true);
        double worst = 0.0;
        for (int64_t t = 0; t <= 1000 * kMs; t += kStep) {
            const bool interrupted = t >= c.interruptedFrom && t < c.interruptedTo;
            ScriptedSource::s_interruption = interrupted ? c.interruption : 0;
            ScriptedSource::s_nanoseconds = kStart + t;
            ScriptedSource::s_count = c.count(t);
            const int reads = ScriptedSource::s_clockReads;
            const int64_t reading = clock.now();
            // A reading of an interrupted clock is as late as the interruption.
            const int64_t earliest = kStart + t;
            const int64_t latest = earliest + (ScriptedSource::s_clockReads != reads ? ScriptedSource::s_interruption : 0);
            worst = std::max(worst, double(reading < earliest ? earliest - reading : std::max<int64_t>(0, reading - latest)));
            if (t >= c.disturbanceEnd + 50 * kMs) {
                EXPECT_TRUE(clock.isCounting()) << "at " << t;
            }
        }
        ScriptedSource::s_interruption = 0;
        EXPECT_LE(worst, 11'000.0);
    }
}

TEST(RenderClock, WithoutAnInvariantCounterEveryReadingIsTheClocks)
{
    ScriptedClock clock(false);
    ScriptedSource::s_clockReads = 0;
    for (int64_t t = 0; t <= 100 * kMs; t += kStep) {
        ScriptedSource::s_nanoseconds = kStart + t;
        ScriptedSource::s_count = 5; // a counter that does not run
        EXPECT_EQ(clock.now(), kStart + t);
    }
    EXPECT_EQ(ScriptedSource::s_clockReads, 201);
    EXPECT_FALSE(clock.isCounting());
}

TEST(RenderClock, OnThisProcessorReadingsLieBetweenTheClocksReadingsAroundThem)
{
    RenderClock clock;
    constexpr int64_t kTolerance = 50'000;
    const int64_t begin = int64_t(QZ::GP::Timer::getCurrentTicks());
    int64_t before = begin;
    int late = 0;
    // A tenth of a second of readings, and until the counter is in use where
    // there is one (at most ten seconds).
    while (before - begin < 100 * kMs ||
           (ProcessorCounter::isInvariant() && !clock.isCounting() && before - begin < 10'000 * kMs)) {
        before = int64_t(QZ::GP::Timer::getCurrentTicks());
        const int64_t reading = clock.now();
        const int64_t after = int64_t(QZ::GP::Timer::getCurrentTicks());
        if (reading < before - kTolerance || reading > after + kTolerance)
            ++late;
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(clock.isCounting(), ProcessorCounter::isInvariant());
}

} // namespace RenderClock_test
