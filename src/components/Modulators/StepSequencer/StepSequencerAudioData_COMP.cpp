/*
 * Turns the step pattern into a smoothed gate signal, once per control period. The clock picks the
 * step and a countdown holds its gate open; the gate's edges choose the attack or decay
 * coefficient with which the level follows. Timing changes pass through updateTimeOuts, which
 * renews gate length and coefficients from the stored settings.
 */
#include "src/components/Modulators/StepSequencer/StepSequencerAudioData_COMP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

void StepSequencerAudioData::initData()
{
    m_dCoefficient = m_aClock.initialCoefficient();
    updateTimeOuts();
}

void StepSequencerAudioData::updateTimeOuts()
{
    // With 100 ticks per step and width 0.5 the gate lasts 50 ticks; the cap keeps the float
    // within int range for the cast.
    if (m_aClock.updateTiming())
        m_iGateTicks = static_cast<int>(std::min(std::trunc(m_aClock.getTicksPerStepExact() * m_fWidth), 1073741824.0f));
    setAttack(m_fAttack);
    setDecay(m_fDecay);
}

void StepSequencerAudioData::setAttack(float value)
{
    m_fAttack = value;
    // A gate already rising keeps its old coefficient, since onControlRate copies this one only
    // when the gate opens.
    m_dAttackCoefficient = m_aClock.coefficientForNote((1.0f - value) * 100.0f - 40.0f);
}

void StepSequencerAudioData::setDecay(float value)
{
    m_fDecay = value;
    m_dDecayCoefficient = m_aClock.coefficientForNote((1.0f - value) * 110.0f - 50.0f);
}

void StepSequencerAudioData::setWidth(float value)
{
    m_fWidth = 0.96f * value + 0.02f;
    updateTimeOuts();
}

void StepSequencerAudioData::setStep(int index, bool on)
{
    if (index < 0 || index >= kMaxSteps)
        return;
    const int bit = 1 << index;
    m_iStepMask = on ? (m_iStepMask | bit) : (m_iStepMask & ~bit);
}

void StepSequencerAudioData::onControlRate()
{
    if (m_aClock.advance())
        m_iGateCountdown = m_iGateTicks;
    // The step may lie beyond a pattern that was just shortened: its stored
    // switch counts until the next advance wraps.
    const auto step = static_cast<uint32_t>(m_aClock.getStep());
    // Legato holds the gate across the boundary when the next step is on, so no edge occurs there.
    const bool gate = isStepOn(step) && (m_iGateCountdown > 0 || (m_bLegato && isStepOn(step + 1u)));
    if (gate && !m_bLastGate)
        m_dCoefficient = m_dAttackCoefficient;
    else if (!gate && m_bLastGate)
        m_dCoefficient = m_dDecayCoefficient;
    // With coefficient 0.9 an open gate lifts the level from 0 to 0.1, then 0.19.
    m_dLevel = (1.0 - m_dCoefficient) * (gate ? 1.0 : 0.0) + m_dCoefficient * m_dLevel;
    if (m_iGateCountdown > 0)
        --m_iGateCountdown;
    m_aClock.countDown();
    m_bLastGate = gate;
    writeModulator(static_cast<float>(m_dLevel) + m_fBias);
}

} // namespace QZ::VANE::COMP
