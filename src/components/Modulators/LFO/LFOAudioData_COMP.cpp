/*
 * Runs the LFO once per control period: an optional automatic restart, one oscillator step, then
 * the waveform value into the modulator. Host time records and rate changes reach the oscillator
 * through the listener methods. The restart comes before the step so that it already counts in the
 * same period.
 */
#include "src/components/Modulators/LFO/LFOAudioData_COMP.h"

#include "dsp/src/TimeInfoManager_DSP.h"
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/InputTrigger_COMP.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace QZ::VANE::COMP {

void LFOAudioData::initData()
{
    const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
    // Folding in the upper halves keeps them from being lost in the 32-bit cast; the address
    // separates instances seeded at the same clock tick.
    m_aRandom.seed(static_cast<uint32_t>(now ^ (now >> 32) ^ address ^ (address >> 32)));
}

void LFOAudioData::registerAtTimeInfoManager(QZ::DSP::TimeInfoManager& manager) { manager.registerListener(this); }

void LFOAudioData::onTimeInfoChanged(const QZ::AB::TimeInfo* info)
{
    if (info != nullptr)
        m_aOscillator.onTimeInfo(*info);
}

void LFOAudioData::setRate(float sampleRate, int controlPeriod)
{
    m_aOscillator.setSampleRate(sampleRate);
    if (controlPeriod > 0)
        m_iControlPeriod = controlPeriod;
    // A synced oscillator's increment at the new rate comes with the next
    // record (the other settings form the increment the record would).
    noteTimeStateChanged();
}

void LFOAudioData::setTrigger(bool on)
{
    // Only the change from off to on restarts, so a trigger held over many control periods does
    // not pin the phase at 0.
    if (on && !m_bLastTriggerState)
        m_aOscillator.restart();
    m_bLastTriggerState = on;
}

float LFOAudioData::waveformValue(int waveform, float b)
{
    switch (waveform) {
    case eSine:
        return static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(b)));
    case eTriangle:
        if (b < 0.25f)
            return 4.0f * b;
        // Falls from 1 at 0.25 through 0 at 0.5 to -1 at 0.75, then climbs back to 0 at 1.
        return b < 0.75f ? 2.0f - 4.0f * b : 4.0f * b - 4.0f;
    case eSquare:
        return b < 0.5f ? 1.0f : -1.0f;
    case eSawtooth:
        return b < 0.5f ? 2.0f * b : 2.0f * b - 2.0f;
    default:
        return 0.0f;
    }
}

void LFOAudioData::onControlRate()
{
    if (m_bAutoTrigger && getDatabasePtr() != nullptr)
        setTrigger(InputTrigger::isOpen(*this));
    const float b = m_aOscillator.advance(m_iControlPeriod);
    if (m_iWaveform == eRandom) {
        // A position lower than the last one, say 0.03 after 0.98, means a new cycle has begun;
        // otherwise the random value is held.
        if (b < m_fLastPosition)
            m_fValue = m_aRandom.nextSigned();
    } else if (m_iWaveform >= eSine && m_iWaveform < eRandom) {
        m_fValue = waveformValue(m_iWaveform, b);
    }
    m_fLastPosition = b;
    // The sign is applied to the output alone, so switching polarity leaves a held random value
    // intact.
    const float output = m_bPolarity ? -m_fValue : m_fValue;
    if (const std::vector<Modulator*>* modulators = getModulators(); modulators != nullptr && !modulators->empty())
        modulators->front()->setValue(output);
}

} // namespace QZ::VANE::COMP
