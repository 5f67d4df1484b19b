// Control-rate parameter ramp over four, eight, twelve or 36 lanes (one, two,
// three or nine four-lane vectors): current values, per-step increments and
// targets, with the RampClock that times them.
//
//   setters (any thread):  setTarget(lane, value)      -> start request
//   control tick (audio):  tick()                      -> increments or landing
//   every step (audio):    advance(), then current(v)  -> the ramped values
//
// At a tick that finds the start request, every lane gets the increment
// (target - current) x factor; a lane whose increment squared is below the
// snap threshold (1e-15 unless set otherwise) lands on its target at once.
// Without a request the countdown runs; on the tick it reaches 0 every lane
// takes its target exactly and its increment becomes 0. A request during a
// ramp starts a new ramp from the values reached.
//
// Targets are written by setter threads while the audio thread runs: each
// lane is one 32-bit word handed over with a relaxed atomic store, and the
// start request follows with release order, so a tick that takes the request
// reads the new targets. Plain data otherwise: embedded by value and copied
// byte for byte with its kernel.
#pragma once

#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <atomic>
#include <cstdint>

namespace QZ::DSP {

template <int Vectors>
class ParamRamp {
    static_assert(Vectors >= 1 && Vectors <= 9, "one to nine four-lane vectors");

public:
    static constexpr int c_iVectors = Vectors;
    static constexpr int c_iLanes = 4 * Vectors;

    // Everything 0 (values, increments, targets, clock), default threshold.
    void clear();

    // Timing (see RampClock): the usual 20 ms is setDuration(0.02, fs, P);
    // a kernel that steps the values per oversampled sub-step passes its
    // sub-step count, so that the ramp still spans the same input time.
    void setDuration(double seconds, float sampleRate, int32_t controlPeriod, int32_t subSteps = 1)
    {
        m_clock.setDuration(seconds, sampleRate, controlPeriod, subSteps);
    }
    void setLength(int32_t ticks, int32_t stepsPerTick) { m_clock.setLength(ticks, stepsPerTick); }
    void setSnapThreshold(double snapBelow) { m_dSnapBelow = snapBelow; }
    const RampClock& clock() const { return m_clock; }

    // Setter side.
    void setTarget(int lane, float value)
    {
        setTargetOnly(lane, value);
        m_clock.requestStart();
    }
    // Several lanes first, then one requestStart().
    void setTargetOnly(int lane, float value)
    {
        std::atomic_ref<float>(m_fTarget[lane]).store(value, std::memory_order_relaxed);
    }
    void requestStart() { m_clock.requestStart(); }
    float target(int lane) const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_fTarget[lane])).load(std::memory_order_relaxed);
    }

    // Audio side: one control tick.
    RampClock::eEvent tick();

    // Audio side: one step (sample or sub-step) of the ramp.
    void advance()
    {
        for (int v = 0; v < Vectors; ++v)
            m_vCurrent[v] += m_vStep[v];
    }
    // advance() for a kernel that steps often between ticks: outside a ramp
    // every increment is +0, which leaves every value as it is (-0 too, in
    // the audio thread's rounding toward minus infinity as in any other).
    void advanceWhileRunning()
    {
        if (m_clock.ticksLeft() > 0)
            advance();
    }
    Vec4 current(int vector) const { return m_vCurrent[vector]; }
    Vec4 step(int vector) const { return m_vStep[vector]; }
    float currentLane(int lane) const { return m_vCurrent[lane >> 2].lane(lane & 3); }

    // Every lane on its target, increments 0 (what the end of a ramp does).
    void land();
    // All current values to `value` (a resume that fades in from 0 sets 0 and
    // then requests a start). Increments are left for the next tick.
    void setCurrent(float value);
    void setCurrentLane(int lane, float value);
    // A kernel that advances a copy of current(vector) by step(vector) in its
    // own sample loop writes the value reached back here.
    void setCurrentVector(int vector, Vec4 value) { m_vCurrent[vector] = value; }
    // Audio side: one lane on `value` at once (target and current, no
    // increment), whatever the other lanes do.
    void jump(int lane, float value);

private:
    Vec4 loadTargets(int vector) const;

    Vec4 m_vCurrent[Vectors];
    Vec4 m_vStep[Vectors];
    alignas(16) float m_fTarget[c_iLanes] = {};
    double m_dSnapBelow = RampClock::c_dSnapBelow;
    RampClock m_clock;
};

using ParamRamp4 = ParamRamp<1>;
using ParamRamp8 = ParamRamp<2>;
using ParamRamp12 = ParamRamp<3>;
using ParamRamp36 = ParamRamp<9>; // the graphic equaliser's nine coefficient vectors

extern template class ParamRamp<1>;
extern template class ParamRamp<2>;
extern template class ParamRamp<3>;
extern template class ParamRamp<5>;
extern template class ParamRamp<9>;

} // namespace QZ::DSP
