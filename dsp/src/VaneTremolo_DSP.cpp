/*
 * Derives a two-level gain from an LFO phase compared with a width threshold, and smooths it at
 * separate rise and fall speeds. Setters only store an input and mark it pending. At block start
 * takeSettings() has applySettings() derive rate, edges, width and low gain from one set of
 * inputs, and step() then works from those derived values. The increment and smoother coefficients
 * also depend on the sample rate, so updateRateDependantValues() derives everything again.
 */
#include "dsp/src/VaneTremolo_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// The free rate of a normalised Rate value: note 72x - 60, 0.2555 .. 16.35 Hz.
float tremoloRateNote(float x)
{
    return 72.0f * x - 60.0f;
}

// Corner multiple of the Up and Down settings: 2^((60 - 95x)/12), from 32
// (x = 0, sharp edges) down to about 0.132 (x = 1, slow, rounded edges).
float tremoloEdgeFactor(float x)
{
    // The table has 60 steps per octave, with 1200 standing for factor 1: x = 0 gives 1500, or 2^5
    // = 32, and x = 1 gives 1025, about 0.132.
    return ExpTable::getValue((-95.0f * x + 60.0f) * 5.0f + 1200.0f);
}

// Smoother corners at most 150 Hz: beyond that the edges are square anyway.
constexpr float c_fTremoloCornerCap = 150.0f;

// Envelope floor added every sample: keeps the gain state off denormals.
constexpr float c_fTremoloFloor = 1e-12f;

} // namespace

VaneTremolo::VaneTremolo() = default;

bool VaneTremolo::init()
{
    m_aSettings = tSettings();
    m_uPending = 0;
    m_fGain = 0.0f;
    // Called directly, because with the pending mask just cleared takeSettings() would do nothing.
    applySettings();
    return EffectBase::init();
}

void VaneTremolo::resume()
{
    m_fGain = 0.0f;
    EffectBase::resume();
}

void VaneTremolo::updateRateDependantValues()
{
    if (m_fSampleRate != m_aSync.m_fSampleRate)
        m_aSync.setSampleRate(m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f);
    m_fUnit = OnePole::cornerFactor(m_aSync.m_fSamplePeriod);
    m_fLimit = c_fTremoloCornerCap * m_fUnit;
    takeSettings();
    // Needed even when nothing was pending: the increment and both coefficients contain the sample
    // period or the unit set above.
    applySettings();
}

void VaneTremolo::setParamRate(float x) { Handover::set(m_aSettings.fRate, x, m_uPending, ePendingSettings); }
void VaneTremolo::setParamIntens(float x) { Handover::set(m_aSettings.fIntensity, x, m_uPending, ePendingSettings); }
void VaneTremolo::setParamWidth(float x) { Handover::set(m_aSettings.fWidth, x, m_uPending, ePendingSettings); }
void VaneTremolo::setParamUp(float x) { Handover::set(m_aSettings.fUp, x, m_uPending, ePendingSettings); }
void VaneTremolo::setParamDown(float x) { Handover::set(m_aSettings.fDown, x, m_uPending, ePendingSettings); }

void VaneTremolo::setParamTempoSync(bool on)
{
    Handover::set(m_aSettings.uSync, on ? 1u : 0u, m_uPending, ePendingSettings);
}

void VaneTremolo::setParamStereo(bool on)
{
    Handover::set(m_aSettings.uStereo, on ? 1u : 0u, m_uPending, ePendingSettings);
}

void VaneTremolo::takeSettings()
{
    if (Handover::take(m_uPending) != 0)
        applySettings();
}

void VaneTremolo::applySettings()
{
    const tSettings s = {Handover::get(m_aSettings.fRate),  Handover::get(m_aSettings.fIntensity),
                         Handover::get(m_aSettings.fWidth), Handover::get(m_aSettings.fUp),
                         Handover::get(m_aSettings.fDown),  Handover::get(m_aSettings.uSync),
                         Handover::get(m_aSettings.uStereo)};
    m_fRate = ExpTable::getFreqFromPitch(tremoloRateNote(s.fRate));
    // Turns Hz back into a note number (17.31234 is 12 / ln 2), the scale syncedRate() is given.
    // Rate 0.5 is note -24, about 2.04 Hz, and comes back as -24.
    m_aSync.m_fFreeRate = 17.31234f * std::log(m_fRate) - 36.37632f;
    m_aSync.m_fCyclesPerBeat = NoteSync::syncedRate(m_aSync.m_fFreeRate).fCyclesPerBeat;
    m_aSync.m_bSynced = s.uSync != 0;
    m_fRiseFactor = tremoloEdgeFactor(s.fUp);
    m_fFallFactor = tremoloEdgeFactor(s.fDown);
    // On a phase from -1 to 1, width 0.5 puts the threshold at 0, so the high part lasts half the
    // cycle.
    m_fWidth = 1.6f * s.fWidth - 0.8f;
    m_fLowGain = 1.0f - s.fIntensity;
    m_fStereo = s.uStereo != 0 ? 1.0f : 0.0f;
    updateIncrement();
    updateCoefficients();
    publishLamp();
}

void VaneTremolo::updateIncrement()
{
    // A cycle spans two phase units, hence the factor 2: at 2 Hz and 48000 samples per second the
    // phase needs 24000 steps of 1/12000.
    m_aSync.m_fPhaseIncrement = m_aSync.m_bSynced
                                    ? m_aSync.m_fCyclesPerBeat * m_aSync.m_fBeatsPerSecond * m_aSync.m_fSamplePeriod * 2.0f
                                    : m_fRate * m_aSync.m_fSamplePeriod * 2.0f;
}

void VaneTremolo::updateCoefficients()
{
    // The cap takes effect at fast rates with sharp edges: 16.35 Hz x 32 would be 523 Hz and is
    // held at 150 Hz.
    m_fRiseCoeff = std::fmin(m_fRate * m_fRiseFactor * m_fUnit, m_fLimit);
    m_fFallCoeff = std::fmin(m_fRate * m_fFallFactor * m_fUnit, m_fLimit);
}

inline void VaneTremolo::step(float inL, float inR, float& outL, float& outR)
{
    const float p = m_aSync.advance();
    const bool high = p - m_fWidth >= 0.0f;
    const float target = high ? 1.0f : m_fLowGain;
    const float c = high ? m_fRiseCoeff : m_fFallCoeff;
    m_fGain = (target - m_fGain) * c + m_fGain + c_fTremoloFloor;
    outR = m_fGain * Sanitize::sample(inR);
    // Mirrored about the middle of the swing, so both gains sum to 1 + m_fLowGain: at intensity
    // 0.5 a right gain of 1 leaves the left at 0.5.
    const float left = m_fStereo != 0.0f ? m_fLowGain + 1.0f - m_fGain : m_fGain;
    outL = left * Sanitize::sample(inL);
}

void VaneTremolo::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    // A block of one frame, so pending settings are taken up here too.
    processBuffer(in, out, 1);
}

void VaneTremolo::processBuffer(const float* const* in, float** out, int frames)
{
    takeSettings();
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    if (StereoLoop::run(in, out, frames, m_aSync.m_fSampleRate > 0.0f, step))
        publishLamp();
}

void VaneTremolo::processBufferFunction(EffectBase* effect, float** in, float** out, int, int, int frames)
{
    static_cast<VaneTremolo*>(effect)->processBuffer(in, out, frames);
}

void VaneTremolo::publishLamp()
{
    Handover::put(m_fLamp, m_aSync.lamp(m_fWidth));
}

float VaneTremolo::displayLfoLamp() const
{
    return isSuspended() ? 0.0f : Handover::get(m_fLamp);
}

void VaneTremolo::getRateString(float x, std::string& text) const
{
    const float note = tremoloRateNote(x);
    // Reads the stored switch, not the audio thread's copy, so the text follows a change before
    // the next block applies it.
    if (Handover::get(m_aSettings.uSync) != 0)
        NoteSync::rateText(NoteSync::syncedRate(note), text);
    else
        formatNumber(text, "%3.2f Hz", ExpTable::getFreqFromPitch(note));
}

} // namespace QZ::DSP
