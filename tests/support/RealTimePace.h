// A real-time host's pace for tests that play blocks against a clock.
#pragma once

#include "support/WaitUntil.h"

#include <chrono>
#include <cstdint>

namespace test_support {

// A real-time host's pace: each block comes no sooner than the previous
// one's duration after that one began (a block that came faster is
// no real-time host's).
class RealTimePace {
public:
    explicit RealTimePace(uint32_t frames, double rate = 44100.0)
        : m_duration(std::chrono::microseconds(static_cast<int64_t>(frames * 1.0e6 / rate) + 1))
    {
    }
    // Waits for the block's turn and starts its duration.
    void next()
    {
        const auto due = m_due;
        waitUntil(std::chrono::seconds(1), [due] { return std::chrono::steady_clock::now() >= due; },
                   pauseBetweenPolls(std::chrono::microseconds(100)));
        m_due = std::chrono::steady_clock::now() + m_duration;
    }

private:
    std::chrono::steady_clock::duration m_duration;
    std::chrono::steady_clock::time_point m_due = std::chrono::steady_clock::now();
};

} // namespace test_support
