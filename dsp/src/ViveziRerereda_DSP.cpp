/*
 * Runs a stereo flanger whose two read delays follow one LFO and whose mixed output feeds back
 * into the line. Setters only store a value and raise a pending flag; the next control tick or
 * rate change turns the stored settings into LFO, delay and gain targets. The per-sample step then
 * reads only those derived values, so setters and audio meet just at the stored settings and the
 * flag. The delay memory has to be attached by the owner, and the sample rate set, before sound
 * can pass.
 */
#include "dsp/src/ViveziRerereda_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double c_dLadyRampSeconds = 0.020000001;

// Treble shelf on the feedback: 10^(8/20) - 1, +8 dB above its corner.
constexpr float c_fLadyShelfBoost = 1.5118865f;
// Corners of the read-delay glide and of the shelf, in Hz.
constexpr double c_dLadyGlideHz = 2.3;
constexpr float c_fLadyShelfHz = 146.83238f;
// Dry and wet gains carry +2 dB.
constexpr float c_fLadyMixGain = 1.2589254f;

// Free LFO rate of a normalised Rate value: 0.0285 Hz at 0, 0.4396 Hz at
// 0.5, 11.4286 Hz at 1.
float ladyFreeRate(float x)
{
    const float a = (1.0f - x) * (1.0f - x);
    return 1.0f / (35.0f * (a * a) + 0.0875f);
}

// Places a frequency on a scale of 12 steps per octave, where 440 Hz gives 69 and 8.176 Hz gives
// 0; the note-value lookup expects its input in this form.
float ladyRateNote(float hz)
{
    return std::log(hz) * 17.31234f - 36.37632f;
}

} // namespace

ViveziRerereda::ViveziRerereda() = default;

// A null pointer counts as zero frames, and a larger block is used only up to c_iDelayFrames.
void ViveziRerereda::setDelayStorage(float* storage, int32_t frames)
{
    m_pStorage = storage;
    m_iStorageFrames = storage != nullptr ? (frames < c_iDelayFrames ? frames : c_iDelayFrames) : 0;
    m_aLine.attach(m_pStorage, m_iStorageFrames);
}

bool ViveziRerereda::init()
{
    m_aSettings = tSettings();
    m_uPending = 0;
    m_bSettingsApplied = false;
    m_fDepth = 0.0f;
    m_bStatic = false;
    m_fSweepAmplitude = 0.0f;
    m_aRamp.clear();
    m_fCentre = 0.0f;
    m_fGlideCoeff = m_fShelfCoeff = 0.0f;
    for (int c = 0; c < 2; ++c)
        m_fFeedbackSample[c] = m_fDelay[c] = m_fFeedbackLow[c] = 0.0f;
    m_aLine.clear();
    return EffectBase::init();
}

void ViveziRerereda::resume()
{
    m_aRamp.setCurrent(0.0f);
    m_aRamp.requestStart();
    clearLine();
    EffectBase::resume();
}

void ViveziRerereda::clearLine()
{
    // The feedback samples go with the line: a stale one would put the old
    // signal back into the cleared line.
    m_aLine.clear();
    for (int c = 0; c < 2; ++c)
        m_fFeedbackLow[c] = m_fFeedbackSample[c] = 0.0f;
}

// A negative or NaN rate becomes 0. The sync helper must hold the new rate before the coefficients
// and delay times are worked out, as they read it from there. The pending flag is taken first in
// the condition, so it is consumed even when settings were applied before and the next tick does
// not repeat the work.
void ViveziRerereda::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    if (rate != m_aSync.m_fSampleRate)
        m_aSync.setSampleRate(rate);
    m_aRamp.setDuration(c_dLadyRampSeconds, rate, m_iControlPeriod);
    clearLine();
    const float w = OnePole::c_fTwoPi * m_aSync.m_fSamplePeriod;
    m_fGlideCoeff = static_cast<float>(c_dLadyGlideHz * static_cast<double>(w));
    m_fShelfCoeff = c_fLadyShelfHz * w;
    // Everything else follows the rate through the settings, once the owner
    // has sent any.
    if ((Handover::take(m_uPending) != 0) || m_bSettingsApplied)
        applySettings();
}

template <class T>
void ViveziRerereda::setInput(T& field, T value)
{
    // All inputs share one flag, so several setter calls between two ticks cost a single
    // applySettings.
    Handover::set(field, value, m_uPending, ePendingSettings);
}

void ViveziRerereda::setParamRate(float x) { setInput(m_aSettings.fRate, x); }
void ViveziRerereda::setParamDepth(float x) { setInput(m_aSettings.fDepth, x); }
void ViveziRerereda::setParamColor(float x) { setInput(m_aSettings.fColour, x); }
void ViveziRerereda::setParamStatic(bool on) { setInput(m_aSettings.uStatic, on ? 1u : 0u); }
void ViveziRerereda::setParamSync(bool on) { setInput(m_aSettings.uSync, on ? 1u : 0u); }
void ViveziRerereda::setParamInvert(bool on) { setInput(m_aSettings.uInvert, on ? 1u : 0u); }
void ViveziRerereda::setParamRotate(float x) { setInput(m_aSettings.fRotate, x); }
void ViveziRerereda::setParamDryWet(float x) { setInput(m_aSettings.fDryWet, x); }

void ViveziRerereda::applySettings()
{
    // One local copy keeps the whole calculation on the same values even if a setter writes
    // meanwhile.
    const tSettings s = {Handover::get(m_aSettings.fRate),    Handover::get(m_aSettings.fDepth),
                         Handover::get(m_aSettings.fColour),  Handover::get(m_aSettings.uStatic),
                         Handover::get(m_aSettings.uSync),    Handover::get(m_aSettings.uInvert),
                         Handover::get(m_aSettings.fRotate),  Handover::get(m_aSettings.fDryWet)};
    // Rate: free, or cycles per beat of the host tempo on the nearest note value.
    const float free = ladyFreeRate(s.fRate);
    m_aSync.m_fFreeRate = ladyRateNote(free);
    m_aSync.m_fCyclesPerBeat = NoteSync::syncedRate(m_aSync.m_fFreeRate).fCyclesPerBeat;
    m_aSync.m_bSynced = s.uSync != 0;
    // A cycle spans 2 phase units, hence the factor 2: one cycle per beat at 2 beats per second
    // and 48 kHz advances 2 x 2 / 48000 = 0.0000833 per sample.
    m_aSync.m_fPhaseIncrement = m_aSync.m_bSynced
                                    ? m_aSync.m_fCyclesPerBeat * m_aSync.m_fBeatsPerSecond * m_aSync.m_fSamplePeriod * 2.0f
                                    : free * m_aSync.m_fSamplePeriod * 2.0f;

    m_fDepth = s.fDepth;
    m_bStatic = s.uStatic != 0;
    // Needs the depth, the static flag and the sample rate already in place.
    setDelayTime();

    // Colour: feedback, and an output gain of 15 - 30x dB above x = 0.5.
    m_aRamp.setTargetOnly(eFeedback, 0.3f * s.fColour);
    m_aRamp.setTargetOnly(eOutput, s.fColour <= 0.5f ? 1.0f : ExpTable::getGainFromDB(s.fColour * -30.0f + 15.0f));
    const float wet = s.fDryWet * c_fLadyMixGain;
    m_aRamp.setTargetOnly(eDry, (1.0f - s.fDryWet) * c_fLadyMixGain);
    m_aRamp.setTargetOnly(eWet, s.uInvert != 0 ? -wet : wet);
    m_aRamp.requestStart();

    // Keeps the offset non-negative: 0.75 gives 0.5 (90 degrees), while 0.25 gives 1.5, the same
    // as -0.5 a full cycle on.
    m_fRotate = s.fRotate >= 0.5f ? 2.0f * s.fRotate - 1.0f : 2.0f * s.fRotate + 1.0f;
    m_bSettingsApplied = true;
}

void ViveziRerereda::setDelayTime()
{
    // Delay in ms as a line through the depth, then the centre in samples.
    const float t = static_cast<float>(m_bStatic ? static_cast<double>(4.248f * m_fDepth) + 1.644
                                                 : static_cast<double>(1.784f * m_fDepth) + 2.42);
    const float u = (t * 6.6902f - 9.1847f) * 0.5f;
    const double rate = m_aSync.m_fSampleRate;
    // At 48 kHz and Depth 0.5 without static, t is 3.312 and u about 6.487, so the centre is about
    // 159.4 samples (3.32 ms). With 10.45 as the shortest delay the amplitude becomes 297.9, and
    // the sweep covers 10.45 to 308.4 samples.
    m_fCentre = static_cast<float>(u * rate * 0.000512);
    // The sweep runs from the shortest delay (0.2178 ms) to twice the centre minus it.
    const float shortest = static_cast<float>(rate * 0.00021775341796875);
    m_fSweepAmplitude = m_bStatic ? 0.0f : 2.0f * (m_fCentre - shortest);
}

void ViveziRerereda::onControlRate()
{
    if (Handover::take(m_uPending) != 0)
        applySettings();
    m_aRamp.tick();
}

inline void ViveziRerereda::step(float inL, float inR, float& outL, float& outR)
{
    m_aRamp.advance();
    alignas(16) float g[4];
    m_aRamp.current(0).store(g);
    const float phase = m_aSync.advance();
    // The absolute phase folds the -1..1 ramp into a triangle, so the sweep swings half the
    // amplitude either side of the centre.
    const float sweep[2] = {(std::fabs(phase) - 0.5f) * m_fSweepAmplitude,
                            (std::fabs(Lfo::wrap(phase + m_fRotate)) - 0.5f) * m_fSweepAmplitude};
    float x[2] = {Sanitize::sample(inL), Sanitize::sample(inR)};
    for (int c = 0; c < 2; ++c) {
        const float f = m_fFeedbackSample[c];
        // The sample minus its low-pass is the treble part, so lows return at gain 1 and highs at
        // about 2.51. With Colour at 1 the treble loop gain is about 0.3 x 2.51 x 1.26 = 0.95;
        // raising any of these constants can push it past 1 and make the feedback grow.
        x[c] += g[eFeedback] * (f + c_fLadyShelfBoost * (f - m_fFeedbackLow[c]));
        m_fFeedbackLow[c] += m_fShelfCoeff * (f - m_fFeedbackLow[c]);
        // Gliding the delay instead of setting it keeps a jump in Depth or static mode from
        // clicking.
        m_fDelay[c] += m_fGlideCoeff * (m_fCentre + sweep[c] - m_fDelay[c]);
    }
    m_aLine.push(x);
    float mix[2];
    for (int c = 0; c < 2; ++c) {
        mix[c] = g[eWet] * m_aLine.readLinear(m_fDelay[c], c) + g[eDry] * x[c];
        // Taken before the output gain, so the level cut at strong colour does not weaken the
        // feedback.
        m_fFeedbackSample[c] = mix[c];
    }
    outL = g[eOutput] * mix[0];
    outR = g[eOutput] * mix[1];
}

void ViveziRerereda::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    // The lamp is published once per call, after the loop, and keeps its last value when the loop
    // returns false.
    if (StereoLoop::run(in, out, frames, m_aSync.m_fSampleRate > 0.0f, step))
        Handover::put(m_fLamp, m_aSync.lamp());
}

void ViveziRerereda::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

float ViveziRerereda::displayLfoLamp() const
{
    // Reads the stored static input, not the audio thread's derived flag, so the lamp goes dark as
    // soon as the setter has run.
    if (isSuspended() || Handover::get(m_aSettings.uStatic) != 0)
        return 0.0f;
    return Handover::get(m_fLamp);
}

void ViveziRerereda::getRateString(float x, std::string& text) const
{
    // Uses the same rate and note conversions as applySettings, so the text agrees with what the
    // LFO will run at for x.
    const float free = ladyFreeRate(x);
    if (Handover::get(m_aSettings.uSync) != 0)
        NoteSync::rateText(NoteSync::syncedRate(ladyRateNote(free)), text);
    else
        formatNumber(text, "%3.2f Hz", free);
}

void ViveziRerereda::getRotateString(float x, std::string& text)
{
    StandardTexts::degrees(x, text);
}

void ViveziRerereda::getDryWetString(float x, std::string& text)
{
    StandardTexts::dryWet(x, text);
}

} // namespace QZ::DSP
