/*
 * Turns a side signal's level into a modulation value while copying the audio path through.
 * doBuffer scales, rectifies and offsets each sample, then feeds a one-pole smoother whose
 * coefficient is swapped when the level turns between rising and falling. The buffer's last level
 * waits in m_fOutput until onControlRate passes it to the modulator. The coefficients depend on
 * the sample rate, so setRate recomputes them from the kept knob values.
 */
#include "src/components/Modulators/AmpFollower/AmpFollowerAudioData_COMP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/ModifierSmoothing_DSP.h"
#include "src/components/Framework/Modulator_COMP.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace QZ::VANE::COMP {

void AmpFollowerAudioData::initData()
{
    m_fGain = 0.5f;
    m_fOffset = 0.5f;
    m_fOutput = 0.0f;
    m_fLevel = 0.0f;
    m_fAttackCoefficient = 0.0f;
    m_fDecayCoefficient = 0.0f;
    m_bDirectionTaken = false;
    m_dCoefficient = startCoefficient();
}

double AmpFollowerAudioData::startCoefficient() const
{
    return QZ::DSP::ModifierSmoothing::coefficient(20.0, m_fSampleRate);
}

void AmpFollowerAudioData::setRate(float sampleRate, int)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    m_fSampleRate = sampleRate;
    if (!m_bDirectionTaken)
        m_dCoefficient = startCoefficient();
    // Must follow the store of the new rate, since both setters derive their coefficient from
    // m_fSampleRate.
    setAttack(m_fAttack);
    setDecay(m_fDecay);
}

void AmpFollowerAudioData::setVolume(float value)
{
    m_fGain = QZ::DSP::ExpTable::getValue(398.63135f * value + QZ::DSP::ExpTable::kUnityIndex);
}

float AmpFollowerAudioData::directionCoefficient(float note) const
{
    const float corner = QZ::DSP::ExpTable::getFreqFromPitch(note);
    return static_cast<float>(QZ::DSP::ModifierSmoothing::coefficient(corner, m_fSampleRate));
}

void AmpFollowerAudioData::setAttack(float value)
{
    m_fAttack = value;
    // A larger value gives a lower corner and a slower rise: 0 is note 83, 0.5 is 23.5, 1 is -36.
    // The running coefficient takes it up at the next turn to rising.
    m_fAttackCoefficient = directionCoefficient(119.0f * (1.0f - value) - 36.0f);
}

void AmpFollowerAudioData::setDecay(float value)
{
    m_fDecay = value;
    m_fDecayCoefficient = directionCoefficient(119.0f * (1.0f - value) - 76.0f);
}

void AmpFollowerAudioData::doBuffer(int frames)
{
    if (frames <= 0) {
        m_fOutput = m_fLevel;
        return;
    }
    for (int channel = 0; channel < 2; ++channel) {
        if (m_pInputs[channel] != nullptr)
            std::copy_n(m_pInputs[channel], frames, m_pOutputs[channel]);
        else
            std::fill_n(m_pOutputs[channel], frames, 0.0f);
    }
    // Without the analyser's audio the follower hears silence.
    const float* left = m_pInputs[2];
    const float* right = m_pInputs[3];
    for (int i = 0; i < frames; ++i) {
        const float a = left != nullptr ? left[i] : 0.0f;
        const float b = right != nullptr ? right[i] : 0.0f;
        const float x = a >= b ? a : b;
        // With gain 10, offset -0.3 and x = 0.05 this gives 0.5 - 0.3 = 0.2.
        const float y = std::fabs(static_cast<float>(static_cast<double>(x) * m_fGain)) + m_fOffset;
        // Not a number (a broken input) reads as the bottom.
        const float d = y > 1.0f ? 1.0f : (y >= -1.0f ? y : -1.0f);
        // Equality counts as rising, so a level resting exactly on its target uses the attack.
        const bool up = m_fLevel <= d;
        if (up != m_bRising) {
            m_bRising = up;
            m_bDirectionTaken = true;
            m_dCoefficient = up ? m_fAttackCoefficient : m_fDecayCoefficient;
        }
        // With coefficient 0.9, state 0 and target 1 the level goes 0.1, 0.19, and so on.
        m_dState = (1.0 - m_dCoefficient) * d + m_dCoefficient * m_dState;
        m_fLevel = static_cast<float>(m_dState);
    }
    m_fOutput = m_fLevel;
}

void AmpFollowerAudioData::onControlRate()
{
    const std::vector<Modulator*>* modulators = getModulators();
    if (modulators != nullptr && !modulators->empty())
        modulators->front()->setValue(std::min(m_fOutput, 1.0f));
}

} // namespace QZ::VANE::COMP
