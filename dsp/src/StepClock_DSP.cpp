/*
 * Turns a tempo into sequencer steps counted in control ticks and keeps the step in line with the
 * host's play position. setRate only stores the rates, so updateTiming has to follow before the
 * step length reflects them. advance moves on once the countdown has run out; onTimeInfo retimes
 * the clock or arranges for the next advance to land on the host's step. The coefficient methods
 * derive smoothing from the same tick rate.
 */
#include "dsp/src/StepClock_DSP.h"

#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/ModifierSmoothing_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

bool isPositiveFinite(float value) { return std::isfinite(value) && value > 0.0f; }

} // namespace

bool StepClock::setRate(float sampleRate, int controlPeriod)
{
    if (!isPositiveFinite(sampleRate) || controlPeriod <= 0)
        return false;
    m_fSampleRate = sampleRate;
    m_iControlPeriod = controlPeriod;
    return true;
}

bool StepClock::updateTiming()
{
    if (!isPositiveFinite(m_fSampleRate) || m_iControlPeriod <= 0)
        return false;
    // 120 beats per minute with 4 steps per beat give 8 steps per second; at 48000 Hz and a period
    // of 32 that is 187.5 ticks, stored whole as 187.
    const float stepsPerSecond = m_fTempo * m_fStepsPerBeat * 0.016666668f;
    const float ticks = m_fSampleRate / (static_cast<float>(m_iControlPeriod) * stepsPerSecond);
    // Checked before any member is written, so a failure leaves the previous timing intact.
    if (!isPositiveFinite(stepsPerSecond) || !isPositiveFinite(ticks))
        return false;
    m_fTicksPerStep = ticks;
    // A step of more than 2^30 ticks (a tempo near 0) is as good as endless.
    m_iTicksPerStep = static_cast<int>(std::min(std::trunc(ticks), 1073741824.0f));
    // Step rate on the MIDI note scale, where 440 Hz is note 69; 8 steps per second lie near note
    // -0.38.
    m_fStepNote = static_cast<float>(12.0 * std::log(stepsPerSecond * 0.0022727272727272726) / std::log(2.0) + 69.0);
    return true;
}

// The lower limit of 1 keeps the modulo in advance and onTimeInfo from dividing by zero.
void StepClock::setNumSteps(int steps) { m_iNumSteps = std::clamp(steps, 1, kMaxSteps); }

bool StepClock::advance()
{
    if (m_iStepCountdown > 0)
        return false;
    // Unsigned arithmetic lets the -1 left by onTimeInfo wrap to step 0.
    m_iStep = static_cast<int>((static_cast<uint32_t>(m_iStep) + 1u) % static_cast<uint32_t>(m_iNumSteps));
    m_iStepCountdown = m_iTicksPerStep;
    return true;
}

bool StepClock::onTimeInfo(const QZ::AB::TimeInfo* info)
{
    if (info == nullptr)
        return false;
    bool retimed = false;
    if (info->tempo != m_fTempo && isPositiveFinite(info->tempo)) {
        const float previous = m_fTempo;
        // updateTiming reads m_fTempo, so the new tempo is written first and taken back if it
        // yields no usable timing.
        m_fTempo = info->tempo;
        retimed = updateTiming();
        if (!retimed)
            m_fTempo = previous;
    }
    if ((info->flags & QZ::AB::TimeInfo::ePlaying) != 0) {
        const double steps = static_cast<double>(m_fStepsPerBeat) * info->position.position;
        if (std::isfinite(steps)) {
            // Truncated toward zero, then read as unsigned 32 bits: a negative
            // position (pre-roll) wraps.
            const double held = std::clamp(std::trunc(steps), -9.0e15, 9.0e15);
            // Step -1 becomes 4294967295, which with 16 steps selects step 15.
            const auto p = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(held)));
            const auto target = static_cast<int>(p % static_cast<uint32_t>(m_iNumSteps));
            if (target != m_iStep) {
                // Parks the clock one step early with no ticks left: for target 5 it holds 4, and
                // the next advance enters 5.
                m_iStepCountdown = 0;
                m_iStep = target - 1;
            }
        }
    }
    // Reports a tempo change only; a jump to another step does not show in the result.
    return retimed;
}

double StepClock::coefficientForNote(float noteOffset) const
{
    if (m_iControlPeriod <= 0)
        return ModifierSmoothing::kMaxCoefficient;
    // Offsets are semitones relative to the step rate, so +12 doubles the corner frequency.
    const float note = noteOffset + m_fStepNote;
    const auto corner = static_cast<float>(440.0 * std::pow(2.0, (static_cast<double>(note) - 69.0) / 12.0));
    const float rate = (1.0f / static_cast<float>(m_iControlPeriod)) * m_fSampleRate;
    return ModifierSmoothing::coefficient(corner, rate);
}

double StepClock::initialCoefficient() const
{
    if (m_iControlPeriod <= 0)
        return ModifierSmoothing::kMaxCoefficient;
    // Uses a fixed 150 Hz corner, so it needs the rates but no valid step timing.
    return ModifierSmoothing::coefficient(150.0, static_cast<double>(m_fSampleRate) / m_iControlPeriod);
}

} // namespace QZ::DSP
