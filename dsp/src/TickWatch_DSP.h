// Notices frames that run on without control ticks.
//
// The rack stops calling a component's control-rate function as soon as the
// component is switched off, but calls its buffer function for the frames of
// the fade-out that follows (100 ms). Per-frame steps of a ramp or a glide are
// set at a tick for one control period; without further ticks they would run
// on far past their targets (a feedback gain stepping beyond 1). A kernel
// resets the watch at each tick and asks it at the start of each block: once
// a whole control period has passed without a tick, it lets its ramps and
// glides settle where they are headed.
//
// Plain data, owned by the audio thread.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class TickWatch {
public:
    void ticked() { m_iFrames = 0; }

    // Counts a block of frames; true when a whole control period had already
    // passed without a tick before this block.
    bool missedTick(int frames, int32_t controlPeriod)
    {
        if (m_iFrames >= controlPeriod)
            return true;
        m_iFrames += frames;
        return false;
    }

private:
    int32_t m_iFrames = 0; // frames processed since the last tick
};

} // namespace QZ::DSP
