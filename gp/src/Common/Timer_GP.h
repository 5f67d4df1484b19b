// A stopwatch on nanosecond ticks of the monotonic clock. The static
// functions are cheap enough for every audio block and may be called from
// any thread.
#pragma once

#include <cstdint>

namespace QZ::GP {

class Timer {
public:
    Timer() = default;

    void doStart() { m_uStart = getCurrentTicks(); }
    void doStop() { m_uStop = getCurrentTicks(); }
    uint64_t getStartTicks() const { return m_uStart; }
    uint64_t getStopTicks() const { return m_uStop; }
    uint64_t getShortDurationAsMS() const { return getShortDurationAsMS(m_uStart, m_uStop); }

    // Nanoseconds since the system started (not counting suspension).
    static uint64_t getCurrentTicks();
    static constexpr uint64_t getTicksPerSec() { return 1000000000ull; }
    static constexpr uint64_t getDuration(uint64_t start, uint64_t end) { return end - start; }
    // The low 32 bits of the difference.
    static constexpr uint32_t getShortDuration(uint64_t start, uint64_t end)
    {
        return uint32_t(end - start);
    }
    // ticks × 1000 / ticks per second in 64-bit arithmetic (the product
    // wraps above 2^64 / 1000 ticks, about 213 days).
    static constexpr uint64_t convertTicksToMS(uint64_t ticks)
    {
        return ticks * 1000ull / getTicksPerSec();
    }
    static constexpr uint64_t getShortDurationAsMS(uint64_t start, uint64_t end)
    {
        return convertTicksToMS(end - start);
    }

private:
    uint64_t m_uStart = 0;
    uint64_t m_uStop = 0;
};

} // namespace QZ::GP
