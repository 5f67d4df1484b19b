// The clock korvane-uihost's script and level log run on: the host's loop
// advances it one idle round at a time and the audio thread renders up to
// it, so each round of the script meets the same amount of audio and the
// same idle calls however busy the machine is. The loop also makes every
// round last at least its time on the clock (never catching up after a slow
// one), so the editor's own timers see at least the time the script gives
// them between any two steps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace korvane_tools {

class ScriptClock {
public:
    ScriptClock(double rate, uint32_t block) : m_rate(rate), m_block(block) {}

    // The host's loop: lets the audio thread render up to the clock's new
    // time and waits until it has.
    void advanceTo(double seconds);
    // The audio thread: waits until the block that ends at frame end may be
    // rendered; false once released.
    bool waitForBlock(uint64_t end);
    // The audio thread: the frames rendered so far.
    void rendered(uint64_t frames);
    // Lets the audio thread run on to its end (the host is stopping).
    void release();

    // The clock's time of a frame count.
    double seconds(uint64_t frames) const { return double(frames) / m_rate; }

private:
    const double m_rate;
    const uint32_t m_block;
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_allowed = 0;
    uint64_t m_rendered = 0;
    bool m_released = false;
};

} // namespace korvane_tools
