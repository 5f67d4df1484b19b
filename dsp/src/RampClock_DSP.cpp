/*
 * Turns a ramp time into whole control ticks and a per-step factor, and carries start requests
 * between threads in one plain bool accessed atomically. A new length leaves a running countdown
 * alone and counts from the next start.
 */
#include "dsp/src/RampClock_DSP.h"

#include "dsp/src/NearestRounding_DSP.h"

#include <atomic>

namespace QZ::DSP {

int32_t RampClock::ticksFor(double seconds, float sampleRate, int32_t controlPeriod)
{
    if (controlPeriod < 1)
        return 1;
    // The cast below truncates, so the added 0.5 rounds: 0.02 s at 44100 Hz with period 64 gives
    // 14.28, hence 14 ticks.
    const double ticks = NearestRounding::apply(
        [](double length, double rate, double period) { return length * rate / period + 0.5; }, seconds,
        static_cast<double>(sampleRate), static_cast<double>(controlPeriod));
    if (!(ticks >= 1.0)) // below one tick, negative or NaN
        return 1;
    if (ticks >= 2147483647.0)
        return 2147483647;
    return static_cast<int32_t>(ticks);
}

void RampClock::setLength(int32_t ticks, int32_t stepsPerTick)
{
    m_iTicks = ticks < 1 ? 1 : ticks;
    // The product is formed in 64 bits because a clamped tick count would overflow 32.
    m_fFactor = stepsPerTick < 1 ? 0.0f : 1.0f / static_cast<float>(static_cast<int64_t>(stepsPerTick) * m_iTicks);
}

void RampClock::setDuration(double seconds, float sampleRate, int32_t controlPeriod, int32_t subSteps)
{
    setLength(ticksFor(seconds, sampleRate, controlPeriod), controlPeriod * subSteps);
}

void RampClock::requestStart()
{
    std::atomic_ref<bool>(m_bStartRequested).store(true, std::memory_order_release);
}

bool RampClock::isStartRequested() const
{
    return std::atomic_ref<bool>(const_cast<bool&>(m_bStartRequested)).load(std::memory_order_acquire);
}

bool RampClock::takeStartRequest()
{
    std::atomic_ref<bool> request(m_bStartRequested);
    if (!request.load(std::memory_order_relaxed))
        return false;
    // Pairs with the release store in requestStart; the relaxed check above spares idle ticks this
    // write.
    return request.exchange(false, std::memory_order_acquire);
}

void RampClock::clear()
{
    m_bStartRequested = false;
    m_iTicksLeft = 0;
    m_iTicks = 0;
    m_fFactor = 0.0f;
}

} // namespace QZ::DSP
