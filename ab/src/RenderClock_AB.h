// The monotonic clock (GP::Timer's nanoseconds) as a render reads it, twice a
// block (its start for the rack, its end for the load estimate).
//
// The clock costs some 35 ns a reading here; the processor's time-stamp
// counter about 13. Where the counter runs at one rate whatever the core's
// speed and sleep (an invariant counter), a reading is the last anchor's
// clock time plus the counts since it at a rate measured against the clock.
// The clock itself is read again once the counts since the anchor span about
// 20 ms (a new anchor), so a rate that is slightly off or a clock that the
// system slews moves a reading by a few microseconds at most. The rate is
// measured over a first stretch of at least 10 ms (every reading meanwhile is
// the clock's) and again at every anchor. A rate no counter has (one that
// jumped ahead: a resumed machine) or a counter that went back (another
// core's) starts the measuring stretch again; a clock reading the thread was
// taken off the processor in the middle of anchors nothing. A jump of less
// than a span goes unseen until the next anchor. Without an invariant counter
// every reading is the clock's.
//
// Source gives count() (the counter) and nanoseconds() (the clock); tests give
// one of their own. Threads: the state is the reading thread's (the render's,
// under the interface lock).
#pragma once

#include <cstdint>

namespace QZ::AB {

// The processor's time-stamp counter and the monotonic clock.
struct ProcessorCounter {
    // Whether the counter is invariant (one rate whatever the core does).
    static bool isInvariant();
    static uint64_t count() { return __builtin_ia32_rdtsc(); }
    static int64_t nanoseconds();
};

template <class Source>
class BasicRenderClock {
public:
    static constexpr int64_t kAnchorNanoseconds = 20'000'000;
    static constexpr int64_t kMeasureNanoseconds = 10'000'000;

    explicit BasicRenderClock(bool counting) : m_bCounting(counting) {}

    // Nanoseconds on the monotonic clock.
    int64_t now()
    {
        if (m_bCounting) [[likely]] {
            const uint64_t count = Source::count();
            const uint64_t since = count - m_uAnchorCount;
            if (since < m_uSpan) [[likely]]
                return m_iAnchorNanoseconds + int64_t(double(since) * m_dNanosecondsPerCount);
            return anchor(count);
        }
        return Source::nanoseconds();
    }

    // Whether readings come from the counter (a rate is measured).
    bool isCounting() const { return m_uSpan != 0; }

private:
    // A clock reading the counter brackets more widely was interrupted.
    static constexpr uint64_t kBracketCounts = uint64_t(1) << 16;
    // Rates beyond 10 MHz .. 10 GHz are no counter's.
    static constexpr double kFewestNanosecondsPerCount = 0.1;
    static constexpr double kMostNanosecondsPerCount = 100.0;

    int64_t anchor(uint64_t count)
    {
        const int64_t nanoseconds = Source::nanoseconds();
        if (Source::count() - count > kBracketCounts) [[unlikely]]
            return nanoseconds;
        const int64_t elapsed = nanoseconds - m_iAnchorNanoseconds;
        const uint64_t counts = count - m_uAnchorCount;
        const bool forward = m_bAnchored && elapsed > 0 && counts != 0 && counts < (uint64_t(1) << 62);
        if (forward && elapsed < kMeasureNanoseconds)
            return nanoseconds; // the stretch is too short to measure the rate over yet
        if (forward)
            takeRate(double(elapsed) / double(counts));
        else
            m_uSpan = 0; // a first reading, or a counter or clock that went back: measure again
        m_bAnchored = true;
        m_iAnchorNanoseconds = nanoseconds;
        m_uAnchorCount = count;
        return nanoseconds;
    }

    void takeRate(double rate)
    {
        if (rate < kFewestNanosecondsPerCount || rate > kMostNanosecondsPerCount) {
            m_uSpan = 0; // no counter's rate (a counter that jumped ahead): measure again
            return;
        }
        m_dNanosecondsPerCount = rate;
        m_uSpan = uint64_t(double(kAnchorNanoseconds) / rate);
    }

    bool m_bCounting;
    bool m_bAnchored = false;
    uint64_t m_uAnchorCount = 0;
    int64_t m_iAnchorNanoseconds = 0;
    uint64_t m_uSpan = 0; // counts after an anchor read without the clock; 0 while measuring
    double m_dNanosecondsPerCount = 0.0;
};

class RenderClock : public BasicRenderClock<ProcessorCounter> {
public:
    RenderClock() : BasicRenderClock(ProcessorCounter::isInvariant()) {}
};

} // namespace QZ::AB
