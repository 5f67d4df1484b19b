/*
 * Keeps a phase where -1..1 is one full cycle, which is why the increments carry a factor of 2.
 * The setters and host records determine the increment, and advance applies it and converts the
 * phase to a cycle position. After restart the host's position is ignored until setSpeed or a sync
 * change clears m_bTriggered, though its tempo still counts.
 */
#include "src/components/Modulators/LFO/SyncHelper_COMP.h"

#include "ab/src/TimeInfo_AB.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/NoteSync_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

void SyncHelper::setSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f || sampleRate == m_fSampleRate)
        return;
    m_fSampleRate = sampleRate;
    m_fReciprocalRate = 1.0f / sampleRate;
}

void SyncHelper::setSpeed(float value)
{
    m_fRateNote = 120.0f * value - 116.10259f;
    m_bTriggered = false;
    updateIncrement();
}

void SyncHelper::setTempoSync(bool on)
{
    if (on == m_bTempoSync)
        return;
    m_bTempoSync = on;
    m_bTriggered = false;
    updateIncrement();
}

void SyncHelper::setPhaseOffset(float value)
{
    const float p = 2.0f * value - 1.0f;
    m_fPhaseOffset = std::isnan(p) ? 0.0f : std::clamp(p, -1.0f, 1.0f);
}

void SyncHelper::restart()
{
    m_bTriggered = true;
    m_fPhase = 0.0f;
}

void SyncHelper::updateIncrement()
{
    m_fCyclesPerBeat = QZ::DSP::NoteSync::syncedRate(m_fRateNote).fCyclesPerBeat;
    // At 2 beats per second, 1 cycle per beat and 48000 Hz the increment is 4 / 48000, so a cycle
    // lasts 24000 samples.
    if (m_bTempoSync)
        m_fIncrement = 2.0f * m_fCyclesPerBeat * m_fBeatsPerSecond * m_fReciprocalRate;
    else
        m_fIncrement = 2.0f * QZ::DSP::ExpTable::getFreqFromPitch(m_fRateNote) * m_fReciprocalRate;
}

void SyncHelper::onTimeInfo(const QZ::AB::TimeInfo& info)
{
    // Kept even while running free, so that switching sync on starts from the host's tempo; 120
    // per minute becomes 2 per second.
    if (std::isfinite(info.tempo) && info.tempo > 0.0f)
        m_fBeatsPerSecond = info.tempo * 0.016666668f;
    if (!m_bTempoSync)
        return;
    const auto position = static_cast<float>(info.position.position);
    if ((info.flags & QZ::AB::TimeInfo::ePlaying) != 0 && !m_bTriggered && std::isfinite(position)) {
        const float x = position * m_fCyclesPerBeat + 100.0f;
        // At 1 cycle per beat, position 2.25 gives phase 0.5, and 2.75 gives 1.5, wrapped to -0.5.
        float phase = 2.0f * (x - std::floor(x));
        if (phase > 1.0f)
            phase -= 2.0f;
        m_fPhase = phase;
    }
    m_fIncrement = 2.0f * m_fCyclesPerBeat * m_fBeatsPerSecond * m_fReciprocalRate;
}

float SyncHelper::advance(int samples)
{
    m_fPhase += static_cast<float>(samples) * m_fIncrement;
    if (m_fPhase >= 1.0f) {
        // One subtraction in every ordinary case; a phase far out (an absurd
        // increment) wraps in one step, so the wrap always ends.
        if (m_fPhase < 3.0f)
            m_fPhase -= 2.0f;
        else
            m_fPhase = std::isfinite(m_fPhase) ? std::fmod(m_fPhase + 1.0f, 2.0f) - 1.0f : 0.0f;
        if (m_fPhase >= 1.0f)
            m_fPhase -= 2.0f;
    } else if (std::isnan(m_fPhase)) {
        m_fPhase = 0.0f;
    }
    float a = m_fPhase + m_fPhaseOffset;
    if (a > 1.0f)
        a -= 2.0f;
    // Phase 0 is the cycle's start: a = 0.5 gives 1.25, wrapped to 0.25. The lowest sum, -2, gives
    // 0, so no wrap is needed below.
    float b = (a + 1.0f) * 0.5f + 0.5f;
    if (b > 1.0f)
        b -= 1.0f;
    return b;
}

} // namespace QZ::VANE::COMP
