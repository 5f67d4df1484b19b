/*
 * Turns the playing step's level into a gliding modulator value, with the shared clock supplying
 * both the step and the smoothing coefficient. A timing change also recomputes the slide.
 */
#include "src/components/Modulators/StepSequencer2/StepSequencer2AudioData_COMP.h"

#include <cmath>

namespace QZ::VANE::COMP {

void StepSequencer2AudioData::initData()
{
    m_dCoefficient = m_aClock.initialCoefficient();
    updateTimeOuts();
}

void StepSequencer2AudioData::updateTimeOuts()
{
    m_aClock.updateTiming();
    setAttack(m_fSlide);
}

void StepSequencer2AudioData::setAttack(float value)
{
    // The note argument falls as the slide rises: 0 gives 60, 0.5 gives 10, 1 gives -40.
    m_fSlide = value;
    // Kept at single precision, as the slide is shown and compared.
    m_dCoefficient = static_cast<float>(m_aClock.coefficientForNote((1.0f - value) * 100.0f - 40.0f));
}

void StepSequencer2AudioData::setStepValue(int index, float value)
{
    if (index >= 0 && index < kMaxSteps)
        m_aStepValues[index] = 2.0f * value - 1.0f;
}

void StepSequencer2AudioData::onControlRate()
{
    m_aClock.advance();
    const double target = m_aStepValues[m_aClock.getStepIndex()];
    // With a coefficient of 0.75, a level of 0 moves to 0.25 towards a target of 1.
    m_dLevel = target * (1.0 - m_dCoefficient) + m_dCoefficient * m_dLevel;
    m_aClock.countDown();
    writeModulator(static_cast<float>(m_dLevel));
}

} // namespace QZ::VANE::COMP
