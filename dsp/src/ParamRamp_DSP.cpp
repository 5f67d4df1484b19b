/*
 * Works out the increments when a ramp is requested and puts the targets in place of the values
 * when it ends, so the rounding of many additions does not stay behind. tick() decides which of
 * the two happens, and advance() adds the steps it leaves until the next tick.
 */
#include "dsp/src/ParamRamp_DSP.h"

namespace QZ::DSP {

template <int Vectors>
void ParamRamp<Vectors>::clear()
{
    for (int v = 0; v < Vectors; ++v) {
        m_vCurrent[v] = Vec4::zero();
        m_vStep[v] = Vec4::zero();
    }
    for (float& t : m_fTarget)
        t = 0.0f;
    // A threshold given through setSnapThreshold() is lost here, so a kernel with its own sets it
    // again after clear().
    m_dSnapBelow = RampClock::c_dSnapBelow;
    m_clock.clear();
}

template <int Vectors>
Vec4 ParamRamp<Vectors>::loadTargets(int vector) const
{
    const int l = 4 * vector;
    return Vec4(target(l), target(l + 1), target(l + 2), target(l + 3));
}

template <int Vectors>
RampClock::eEvent ParamRamp<Vectors>::tick()
{
    if (m_clock.takeStartRequest()) {
        bool moving = false;
        const float factor = m_clock.factor();
        for (int v = 0; v < Vectors; ++v) {
            alignas(16) float current[4];
            alignas(16) float target[4];
            alignas(16) float step[4];
            m_vCurrent[v].store(current);
            loadTargets(v).store(target);
            for (int l = 0; l < 4; ++l)
                moving |= rampIncrement(step[l], target[l], current[l], factor, m_dSnapBelow) > 0.0f;
            m_vCurrent[v] = Vec4::load(current);
            m_vStep[v] = Vec4::load(step);
        }
        // When no lane has to move, the caller is told eLanded at this tick instead of eEnded
        // after a ramp.
        m_clock.start(moving);
        return moving ? RampClock::eStarted : RampClock::eLanded;
    }
    if (m_clock.countDown()) {
        land();
        return RampClock::eEnded;
    }
    return m_clock.ticksLeft() > 0 ? RampClock::eRunning : RampClock::eIdle;
}

template <int Vectors>
void ParamRamp<Vectors>::land()
{
    for (int v = 0; v < Vectors; ++v) {
        m_vCurrent[v] = loadTargets(v);
        m_vStep[v] = Vec4::zero();
    }
}

template <int Vectors>
void ParamRamp<Vectors>::setCurrent(float value)
{
    for (int v = 0; v < Vectors; ++v)
        m_vCurrent[v] = Vec4(value);
}

template <int Vectors>
void ParamRamp<Vectors>::setCurrentLane(int lane, float value)
{
    m_vCurrent[lane >> 2] = m_vCurrent[lane >> 2].withLane(lane, value);
}

template <int Vectors>
void ParamRamp<Vectors>::jump(int lane, float value)
{
    setTargetOnly(lane, value);
    setCurrentLane(lane, value);
    // A ramp under way goes on for the other lanes; with its old step this lane would drift off
    // the value until the landing.
    alignas(16) float steps[4];
    m_vStep[lane >> 2].store(steps);
    steps[lane & 3] = 0.0f;
    m_vStep[lane >> 2] = Vec4::load(steps);
}

// The member bodies are in this file alone, so another vector count needs its own line here to
// link.
template class ParamRamp<1>;
template class ParamRamp<2>;
template class ParamRamp<3>;
template class ParamRamp<5>;
template class ParamRamp<9>;

} // namespace QZ::DSP
