#include "dsp/src/ParamRamp_DSP.h"

#include <emmintrin.h>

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

// In registers: a vector stored whole and read back after a one-lane store
// cannot be forwarded from the store buffer, and the read then waits until
// every store before it (a whole buffer's output) has reached the cache.
template <int Vectors>
void ParamRamp<Vectors>::setCurrentLane(int lane, float value)
{
    const __m128 mask = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(lane & 3)));
    const __m128 current = m_vCurrent[lane >> 2].get();
    m_vCurrent[lane >> 2] = Vec4(_mm_or_ps(_mm_and_ps(mask, _mm_set1_ps(value)), _mm_andnot_ps(mask, current)));
}

template <int Vectors>
void ParamRamp<Vectors>::jump(int lane, float value)
{
    setTargetOnly(lane, value);
    setCurrentLane(lane, value);
    alignas(16) float steps[4];
    m_vStep[lane >> 2].store(steps);
    steps[lane & 3] = 0.0f;
    m_vStep[lane >> 2] = Vec4::load(steps);
}

template class ParamRamp<1>;
template class ParamRamp<2>;
template class ParamRamp<3>;
template class ParamRamp<5>;
template class ParamRamp<9>;

} // namespace QZ::DSP
