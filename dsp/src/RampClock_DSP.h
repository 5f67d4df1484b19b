// The timing half of a control-rate parameter ramp: the ramp length in
// control ticks, the per-step factor, the countdown and the start request
// that setters raise.
//
// A setter (any thread) writes its targets and then raises the start request;
// the audio thread takes the request at its next control tick, turns the
// target differences into per-step increments (ParamRamp does this for
// four-lane vectors; kernels with their own value layout use rampIncrement)
// and counts the ramp down, one tick at a time, to the tick on which every
// value lands exactly on its target.
//
// The object is plain data: kernels embed it by value and the rack may copy
// it byte for byte.
#pragma once

#include <cstdint>

namespace QZ::DSP {

class RampClock {
public:
    // What a control tick did to a ramp.
    enum eEvent {
        eIdle,    // nothing requested, no ramp running
        eStarted, // a request started a ramp (at least one value moves)
        eLanded,  // a request arrived but every value jumped to its target
        eRunning, // a ramp is under way and did not end on this tick
        eEnded,   // the running ramp ended: values are on their targets
    };

    // Squared per-step increments below this land at once (compared in double
    // precision): a step below about 3.2e-8 is too small to hear as a ramp.
    static constexpr double c_dSnapBelow = 1e-15;

    // Ticks of a ramp of the given length: (int)(seconds * sampleRate /
    // controlPeriod + 0.5), and at least one tick at any sample rate or
    // control period (a non-positive or missing rate or period also gives one).
    static int32_t ticksFor(double seconds, float sampleRate, int32_t controlPeriod);

    // A ramp of `ticks` control ticks (at least 1) whose values are stepped
    // `stepsPerTick` times per tick: the control period, or control period x
    // sub-steps for kernels that step their values per oversampled sub-step.
    // The increment factor becomes 1 / (stepsPerTick x ticks); with
    // stepsPerTick below 1 it is 0 and every change lands at once.
    void setLength(int32_t ticks, int32_t stepsPerTick);

    // setLength(ticksFor(seconds, sampleRate, controlPeriod), controlPeriod x subSteps).
    void setDuration(double seconds, float sampleRate, int32_t controlPeriod, int32_t subSteps = 1);

    int32_t length() const { return m_iTicks; }
    float factor() const { return m_fFactor; }
    int32_t ticksLeft() const { return m_iTicksLeft; }

    // Setter side: raise the start request after the targets are written
    // (release order, so the tick that sees the request sees the targets).
    void requestStart();
    bool isStartRequested() const;

    // Audio side, at a control tick: takes and clears the start request.
    bool takeStartRequest();

    // A ramp was started: with moving values the countdown restarts at the
    // ramp length; without, a running countdown is left as it was.
    void start(bool moving)
    {
        if (moving)
            m_iTicksLeft = m_iTicks;
    }

    // As start, but without moving values the ramp ends at the next tick, so
    // that work waiting for a ramp end still runs.
    void startAtLeastOneTick(bool moving) { m_iTicksLeft = moving ? m_iTicks : 1; }

    // One tick without a new request: true on the tick that ends a ramp. An
    // idle clock stays idle (the countdown never goes below 0, so it cannot
    // wrap around however long the kernel runs).
    bool countDown()
    {
        if (m_iTicksLeft <= 0)
            return false;
        return --m_iTicksLeft == 0;
    }

    // Length, factor, countdown and request all 0.
    void clear();

    // The ramp phase that kernels report after a tick: 2 when a ramp started,
    // 3 while it runs, 4 on the tick its values reached their targets
    // (landed or ended), 0 idle after that.
    static int32_t phaseAfter(int32_t previous, eEvent event)
    {
        switch (event) {
        case eStarted:
            return 2;
        case eLanded:
        case eEnded:
            return 4;
        default:
            return previous == 4 ? 0 : (previous == 2 ? 3 : previous);
        }
    }

private:
    bool m_bStartRequested = false;
    int32_t m_iTicksLeft = 0; // ticks until the running ramp ends; 0 when idle
    int32_t m_iTicks = 0;     // ramp length in control ticks
    float m_fFactor = 0.0f;   // 1 / (steps per tick x ticks)
};

// Increment for one value ramping from current to target with the clock's
// factor: (target - current) x factor. When its square (formed in single
// precision, compared in double precision) is below snapBelow, the value
// jumps: current = target and the increment is 0. Returns the increment's
// square as formed, 0 after a jump.
inline float rampIncrement(float& increment, float target, float& current, float factor,
                           double snapBelow = RampClock::c_dSnapBelow)
{
    increment = (target - current) * factor;
    const float square = increment * increment;
    if (static_cast<double>(square) < snapBelow) {
        increment = 0.0f;
        current = target;
        return 0.0f;
    }
    return square;
}

} // namespace QZ::DSP
