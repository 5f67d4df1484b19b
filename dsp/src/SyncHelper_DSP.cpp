#include "dsp/src/SyncHelper_DSP.h"

#include <cmath>

namespace QZ::DSP {

void SyncHelper::onBPMChanged(double bpm)
{
    if (!Lfo::beatsPerSecond(bpm, m_fBeatsPerSecond))
        return;
    if (m_bSynced)
        m_fPhaseIncrement = m_fBeatsPerSecond * m_fCyclesPerBeat * m_fSamplePeriod * 2.0f;
}

void SyncHelper::onPositionChanged(double position, bool playing)
{
    if (!m_bSynced || !playing || m_bHold)
        return;
    // A broken position (NaN, infinite) from the host would poison the phase
    // for good: keep running freely instead.
    const float cycles = static_cast<float>(static_cast<double>(m_fCyclesPerBeat) * position);
    if (!std::isfinite(cycles))
        return;
    // The 100 keeps b positive for positions down to -100 / cycles per beat.
    const float b = cycles + 100.0f;
    float target = 2.0f * (b - std::floor(b));
    if (target > 1.0f)
        target -= 2.0f;

    if (!m_bGlide) {
        m_fPhase = target;
        return;
    }

    // Take the shorter way round the cycle.
    float e = target - m_fPhase;
    if (std::fabs(e) >= 1.0f)
        e += e > 0.0f ? -2.0f : 2.0f;
    m_fRemainingGlide = e;
    const float steps = std::fabs(e) * kGlideStepsPerUnit;
    // Whole steps, explicitly floored; a NaN product gives none. The cap only
    // matters for a phase the owner left outside (-1, 1].
    m_uGlideStepsLeft = steps >= 1.0f ? static_cast<uint32_t>(std::floor(std::fmin(steps, 1e9f))) : 0u;
    if (m_uGlideStepsLeft > 0) {
        m_fGlideStep = e > 0.0f ? kGlideStep : -kGlideStep;
        m_bGliding = true;
    } else {
        m_fPhase = target;
        m_bGliding = false;
    }
}

} // namespace QZ::DSP
