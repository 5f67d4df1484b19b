/*
 * Runs a stereo delay whose repeats are read by two moving, cross-faded taps per channel. Setters
 * only store a value and post a bit; the control tick takes the bits and derives gains, tap rates,
 * sweeps and restart delays. The frame loop then moves the windows and taps, pushes input plus
 * feedback into the line and reads the taps back. Storage and sample rate must be in place before
 * the line has any length, and the restart delays are limited to that length.
 */
#include "dsp/src/DidavuRiredud_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/UnitValue_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

// Nearest integer, halves to even, whatever the rounding mode of the thread.
float psyRoundHalfEven(float v)
{
    // 0.5 gives 0 and 1.5 gives 2; -2.5 has floor -3, which is odd, so it goes up to -2.
    const float below = std::floor(v);
    const float rest = v - below;
    if (rest > 0.5f || (rest == 0.5f && std::fmod(below, 2.0f) != 0.0f))
        return below + 1.0f;
    return below;
}

// Floor of a tap's step, whatever the rounding mode.
int32_t psyFloor(float v)
{
    // The cast truncates towards zero, so negative fractions need one less: -0.25 casts to 0 and
    // becomes -1.
    const int32_t n = static_cast<int32_t>(v);
    return v < static_cast<float>(n) ? n - 1 : n;
}

// A whole number of semitones or cents as text: with its sign unless 0.
void psySignedText(float n, const char* signedFormat, const char* zeroFormat, std::string& text)
{
    // A rounded -0 compares equal to 0 and is printed from the literal 0.0, so no stray minus sign
    // appears.
    if (n != 0.0f)
        formatNumber(text, signedFormat, n);
    else
        formatNumber(text, zeroFormat, 0.0);
}

} // namespace

int32_t DidavuRiredud::lineFramesFor(float sampleRate)
{
    // At 44100 Hz, 264600 frames have a log2 of about 18.01, giving 2 << 18 = 524288.
    if (!(sampleRate > 0.0f))
        return 0;
    return 2 << static_cast<int32_t>(std::floor(std::log2(6.0 * static_cast<double>(sampleRate))));
}

float DidavuRiredud::pitchRatio(float semitones)
{
    return ExpTable::getFreqFromPitch(semitones - 36.3763f);
}

void DidavuRiredud::setStorage(float* storage, std::size_t floats)
{
    m_pStorage = storage;
    m_uStorageFloats = storage != nullptr ? floats : 0;
    // This changes only the line. Restart delays keep the limit of the old length until
    // updateRateDependantValues applies the settings again.
    attachLine();
}

// As many frames of the rate's line as the owner's storage holds.
void DidavuRiredud::attachLine()
{
    // A stereo frame takes two floats, hence the halved storage size. Without a rate or storage
    // the line gets 0 frames.
    std::size_t frames = static_cast<std::size_t>(lineFramesFor(m_fSampleRate));
    if (frames > m_uStorageFloats / 2)
        frames = m_uStorageFloats / 2;
    m_aLine.attach(m_pStorage, static_cast<int32_t>(frames));
}

// --- setters (any thread) ---

void DidavuRiredud::setParamWet(float x)
{
    Handover::set(m_aSettings.fWet, unitValue(x), m_uPending, eGainsBit);
}

void DidavuRiredud::setParamDelay(float x)
{
    Handover::set(m_aSettings.fDelay, unitValue(x), m_uPending, eTimeBit);
}

void DidavuRiredud::setParamStereoDelay(float x)
{
    // Posts the shape bit because the stereo factor is worked out in applyRates, which then redoes
    // the delay geometry.
    Handover::set(m_aSettings.fStereoDelay, unitValue(x), m_uPending, eShapeBit);
}

void DidavuRiredud::setParamFeedback(float x)
{
    Handover::set(m_aSettings.fFeedback, unitValue(x), m_uPending, eGainsBit);
}

void DidavuRiredud::setParamCross(float x)
{
    Handover::set(m_aSettings.fCross, unitValue(x), m_uPending, eGainsBit);
}

void DidavuRiredud::setParamDetune(float x)
{
    Handover::set(m_aSettings.fDetune, unitValue(x), m_uPending, eShapeBit);
}

void DidavuRiredud::setParamPitch(float x)
{
    Handover::set(m_aSettings.fPitch, unitValue(x), m_uPending, eShapeBit);
}

void DidavuRiredud::setParamReverse(bool on)
{
    Handover::set(m_aSettings.uReverse, on ? 1u : 0u, m_uPending, eShapeBit);
}

void DidavuRiredud::setParamStereoReverse(bool on)
{
    Handover::set(m_aSettings.uStereoReverse, on ? 1u : 0u, m_uPending, eShapeBit);
}

void DidavuRiredud::setParamStereoDetune(bool on)
{
    Handover::set(m_aSettings.uStereoDetune, on ? 1u : 0u, m_uPending, eShapeBit);
}

void DidavuRiredud::setParamTempoSync(bool on)
{
    // applySettings has no branch for this bit. Posting it makes the tick run applySettings, where
    // the time update reads the switch on every call.
    Handover::set(m_aSettings.uTempoSync, on ? 1u : 0u, m_uPending, eTempoSyncBit);
}

void DidavuRiredud::setParamInputMute(bool on)
{
    Handover::set(m_aSettings.uInputMute, on ? 1u : 0u, m_uPending, eGainsBit);
}

void DidavuRiredud::onBPMChanged(double bpm)
{
    float factor = 1.0f;
    // A tempo that is turned down leaves the last stored factor in force and posts nothing.
    if (TempoSyncedTime::tempoFactorFor(bpm, factor))
        Handover::set(m_aSettings.fTempoFactor, factor, m_uPending, eTempoBit);
}

void DidavuRiredud::resume()
{
    // Either the next control tick or the next processBuffer takes this flag, whichever comes
    // first, so one request restarts the delay once.
    Handover::post(m_uResume, 1u);
    EffectBase::resume();
}

// --- lifecycle (kernel not running) ---

bool DidavuRiredud::init()
{
    // Back to defaults: values set before init are lost, and with all bits pending the first tick
    // derives everything afresh.
    m_aSettings = tSettings();
    m_uPending = eAllSettings;
    m_uResume = 0;
    m_aTime = TempoSyncedTime();
    m_fTempoFactor = 1.0f;
    m_fStereoFactor = 1.0f;
    m_fLeftRatio = 1.0f;
    m_fRightRatio = 1.0f;
    for (int c = 0; c < 2; ++c) {
        m_fSweep[c] = 0.0f;
        m_fDirection[c] = 1.0f;
        m_fPhaseStep[c] = 0.0f;
        m_fRestartDelay[c] = 0.0f;
        m_fPhase[c] = 0.0f;
        // Phase 0 with sign +0.5 starts each channel with its first tap silent (-0.0001) and its
        // second at full gain (0.9999).
        m_fSign[c] = 0.5f;
        m_fOutput[c] = 0.0f;
    }
    for (int k = 0; k < 4; ++k) {
        m_iArmed[k] = 0;
        m_iOffset[k] = 0;
        m_fFraction[k] = 0.0f;
    }
    m_aRamp.clear();
    // The default target of the input lane is also 1, so the input does not fade in after init.
    m_aRamp.setCurrentLane(eInput, 1.0f);
    m_aTickWatch = TickWatch();
    if (m_fSampleRate > 0.0f)
        updateRateDependantValues();
    return EffectBase::init();
}

void DidavuRiredud::deInit()
{
    // Detaches the owner's memory; setStorage must be called again before the delay can repeat
    // anything.
    setStorage(nullptr, 0);
    EffectBase::deInit();
}

void DidavuRiredud::updateRateDependantValues()
{
    const float fs = m_fSampleRate;
    if (!(fs > 0.0f) || m_iControlPeriod < 1)
        return;
    m_aRamp.setDuration(0.02, fs, m_iControlPeriod);
    m_fSamplesPerMs = 0.001f * fs;
    // The phase covers 2 units per pass, so a step of m x 4 / fs makes a pass last 1 / (2m)
    // seconds.
    m_fWindowScale = 4.0f / fs;
    // The line must have its new length before the settings are applied, since applyDelayTime
    // limits the restart delays to it.
    attachLine();
    m_aLine.clear();
    applySettings(eAllSettings);
}

// --- control tick (audio thread) ---

void DidavuRiredud::onControlRate()
{
    m_aTickWatch.ticked();
    if (!(m_fSamplesPerMs > 0.0f))
        return; // no rate yet: the settings wait
    // Settings go before the resume, so that restarted taps start from the new restart delays.
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    if (Handover::take(m_uResume) != 0)
        applyResume();
    m_aRamp.tick();
}

void DidavuRiredud::applySettings(uint32_t bits)
{
    // Must precede the time update below, which is given this factor.
    if (bits & eTempoBit)
        m_fTempoFactor = Handover::get(m_aSettings.fTempoFactor);
    if (bits & eGainsBit)
        applyGains();
    const bool newTime = (bits & eTimeBit) != 0;
    if (newTime) {
        // The delay is in milliseconds while NoteSync works in seconds, hence the factors 0.001
        // and 1000.
        const float t = delayMsFor(Handover::get(m_aSettings.fDelay));
        m_aTime.setTime(t, 1000.0f * NoteSync::syncedDelay(0.001 * t).fSeconds);
    }
    const bool timeChanged = m_aTime.update(newTime, Handover::get(m_aSettings.uTempoSync) != 0, m_fTempoFactor);
    // applyRates ends by calling applyDelayTime, so a changed time needs its own call only when
    // the shape stays as it is.
    if (bits & eShapeBit)
        applyRates();
    else if (timeChanged)
        applyDelayTime();
}

void DidavuRiredud::applyGains()
{
    const float wet = Handover::get(m_aSettings.fWet);
    // Wet 0 gives dry 1 and wet 0, as the curve ends at 1 + 0.26795 - 1.26795 = 0.
    m_aRamp.setTargetOnly(eDry, mixCurve(wet));
    m_aRamp.setTargetOnly(eWet, mixCurve(1.0f - wet));
    m_aRamp.setTargetOnly(eCross, Handover::get(m_aSettings.fCross));
    m_aRamp.setTargetOnly(eFeedback, Handover::get(m_aSettings.fFeedback));
    // Mutes only what enters the line: the dry signal still passes and the repeats already in the
    // line ring on.
    m_aRamp.setTargetOnly(eInput, Handover::get(m_aSettings.uInputMute) != 0 ? 0.0f : 1.0f);
    m_aRamp.requestStart();
}

// Ratios, tap rates, sweeps and directions from pitch, detune and the
// switches; then the delay geometry. A tap reads at the write position minus
// its offset, so it plays at speed 1 - rate.
void DidavuRiredud::applyRates()
{
    // Pitch moves in whole semitones, while detune adds an unrounded -0.5 to +0.5 semitone.
    const float pitch = psyRoundHalfEven(24.0f * Handover::get(m_aSettings.fPitch) - 12.0f);
    const float detune = Handover::get(m_aSettings.fDetune) - 0.5f;
    const bool reverse = Handover::get(m_aSettings.uReverse) != 0;
    const bool stereoReverse = Handover::get(m_aSettings.uStereoReverse) != 0;
    m_fLeftRatio = pitchRatio(pitch + detune);
    // With the switch on, the right channel shares the detuned ratio; with it off, only the left
    // is detuned.
    m_fRightRatio = Handover::get(m_aSettings.uStereoDetune) != 0 ? m_fLeftRatio : pitchRatio(pitch);
    m_fStereoFactor = 1.0f - 0.5f * Handover::get(m_aSettings.fStereoDelay);

    const float left = 1.0f + (reverse ? m_fLeftRatio : -m_fLeftRatio);
    // Stereo Reverse turns the right channel against the left: with both switches on, the left
    // plays backwards and the right forwards.
    const float right = reverse == stereoReverse ? 1.0f - m_fRightRatio : 1.0f + m_fRightRatio;
    const float rates[2] = {left, right};
    for (int c = 0; c < 2; ++c) {
        // Half the distance in milliseconds that a tap drifts in one second. An octave up has rate
        // 1 - 2 = -1, so swing -500, sweep 500 and direction -1.
        const float swing = 500.0f * rates[c];
        m_fSweep[c] = std::fabs(swing);
        m_fDirection[c] = swing >= 0.0f ? 1.0f : -1.0f;
    }
    // Taps 0 and 1 have a lane each with the same rate; taps 2 and 3 share one, which leaves the
    // last lane for the input gain.
    m_aRamp.setTargetOnly(eRateTap0, left);
    m_aRamp.setTargetOnly(eRateTap1, left);
    m_aRamp.setTargetOnly(eRateRight, right);
    m_aRamp.requestStart();
    // Comes last because it uses the sweeps, directions and stereo factor set above.
    applyDelayTime();
}

// Per channel: a window cycle of 1 / (2m) seconds (at most one second) and
// the offset a tap restarts at, so that its sweep is centred on the delay and
// never goes below 0.
void DidavuRiredud::applyDelayTime()
{
    const float lineFrames = static_cast<float>(m_aLine.frames());
    const float times[2] = {m_aTime.time(), m_aTime.time() * m_fStereoFactor};
    for (int c = 0; c < 2; ++c) {
        // A tap lives for two phase passes, 1 / m seconds, and drifts 2 x sweep / m in that time.
        // With m at least sweep / time, half the drift never exceeds the delay. At 500 ms and
        // sweep 500, m is 1.
        const float m = std::max(m_fSweep[c] / times[c], 0.5f);
        m_fPhaseStep[c] = m * m_fWindowScale;
        // An octave up at 500 ms restarts at 500 + 500 = 1000 ms and closes in to 0 within one
        // second.
        float restart = (times[c] - m_fSweep[c] * m_fDirection[c] / m) * m_fSamplesPerMs;
        // Written as a negated comparison so that NaN also ends up at the line length.
        if (!(restart < lineFrames))
            restart = lineFrames;
        m_fRestartDelay[c] = restart > 0.0f ? restart : 0.0f;
    }
}

void DidavuRiredud::applyResume()
{
    // The last outputs feed the line on the next frame, so leaving them would put old sound into
    // the emptied line.
    m_fOutput[0] = m_fOutput[1] = 0.0f;
    for (int k = 0; k < 4; ++k)
        restartTap(k);
    for (int c = 0; c < 2; ++c) {
        m_fPhase[c] = 0.0f;
        m_fSign[c] = 0.5f;
    }
    m_aLine.restart();
}

void DidavuRiredud::restartTap(int tap)
{
    // Taps 0 and 1 belong to the left channel, 2 and 3 to the right. A new restart delay reaches a
    // tap only here, so changing a setting does not make a sounding tap jump.
    const float delay = m_fRestartDelay[tap >> 1];
    // The delay is never negative, so the cast is its floor: 22050.75 becomes offset 22050 and
    // fraction 0.75.
    m_iOffset[tap] = static_cast<int32_t>(delay);
    m_fFraction[tap] = delay - static_cast<float>(m_iOffset[tap]);
    m_iArmed[tap] = 1;
}

// --- frames (audio thread) ---

void DidavuRiredud::processBuffer(const float* const* in, float** out, int frames)
{
    // If the tick that should drive the ramps did not come, they are landed instead of being left
    // part way through a glide.
    if (m_aTickWatch.missedTick(frames, m_iControlPeriod))
        m_aRamp.land();
    // A resume empties the line before the block, not at the next tick.
    if (m_fSamplesPerMs > 0.0f && Handover::take(m_uResume) != 0)
        applyResume();
    for (int i = 0; i < frames; ++i) {
        const float inL = Sanitize::sample(in[0][i]);
        const float inR = Sanitize::sample(in[1][i]);
        m_aRamp.advance();
        alignas(16) float a[4]; // dry, wet, cross, feedback
        alignas(16) float b[4]; // rates of taps 0, 1 and 2-3, input
        m_aRamp.current(0).store(a);
        m_aRamp.current(1).store(b);

        // The two windows of each channel.
        float gain[4];
        for (int c = 0; c < 2; ++c) {
            // At the wrap w is close to 0 and both gains are near 0.4999, so flipping the sign
            // swaps the taps' roles without a step. One tap then rises to 0.9999 while the other
            // sinks to -0.0001.
            m_fPhase[c] += m_fPhaseStep[c];
            if (m_fPhase[c] > 1.0f) {
                m_fPhase[c] -= 2.0f;
                m_fSign[c] = -m_fSign[c];
            }
            const float w = (m_fPhase[c] * m_fPhase[c] - 1.0f) * m_fSign[c];
            gain[2 * c] = kWindowCentre + w;
            gain[2 * c + 1] = kWindowCentre - w;
        }
        // A tap restarts on the first frame its window opens again.
        for (int k = 0; k < 4; ++k) {
            // The gain is at or below 0 only while the phase is within about 0.014 of zero.
            // Disarming there and restarting on the first positive gain gives one jump per tap
            // life, at almost no level.
            if (gain[k] <= 0.0f)
                m_iArmed[k] = 0;
            else if (m_iArmed[k] == 0)
                restartTap(k);
        }

        const float feedback = a[eFeedback];
        const float cross = a[eCross];
        const float input = b[eInput - 4];
        // Feedback uses the previous frame's outputs. Cross blends the two channels with weights
        // that sum to 1; at 1 each side feeds only the other.
        const float frame[2] = {
            feedback * ((1.0f - cross) * m_fOutput[0] + cross * m_fOutput[1]) + input * inL,
            feedback * ((1.0f - cross) * m_fOutput[1] + cross * m_fOutput[0]) + input * inR,
        };
        for (int k = 0; k < 4; ++k) {
            // The rate moves the fraction, and whole samples carry into the offset. Fraction 0.25
            // at rate -0.5 gives p = -0.25, so the offset drops by 1 and the fraction becomes
            // 0.75.
            const float p = b[k < 2 ? k : 2] + m_fFraction[k];
            const int32_t n = psyFloor(p);
            m_iOffset[k] += n;
            m_fFraction[k] = p - static_cast<float>(n);
        }
        m_aLine.push(frame);

        // Each tap's delay from the frame just written is offset + 1 + fraction.
        float y[2] = {0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const int channel = k >> 1;
            // Linear interpolation between two neighbouring frames; the fraction stays in step
            // with the offset because both were moved before the push.
            const float near = m_aLine.at(m_iOffset[k] + 1, channel);
            const float far = m_aLine.at(m_iOffset[k] + 2, channel);
            // The slightly negative gain around the restart is cut to 0, so it never sounds with
            // inverted sign.
            y[channel] += (near + (far - near) * m_fFraction[k]) * (gain[k] > 0.0f ? gain[k] : 0.0f);
        }
        m_fOutput[0] = y[0];
        m_fOutput[1] = y[1];
        // Both inputs of this frame were read before either output is written, so processing in
        // place works.
        out[0][i] = a[eDry] * inL + a[eWet] * y[0];
        out[1][i] = a[eDry] * inR + a[eWet] * y[1];
    }
}

// --- texts ---

void DidavuRiredud::getDryWetString(float x, std::string& text) const
{
    std::string wet;
    formatNumber(text, "%3.0f %% Dry / ", 100.0f * (1.0f - x));
    formatNumber(wet, "%3.0f %% Wet", 100.0f * x);
    text += wet;
}

void DidavuRiredud::getDelayString(float x, std::string& text) const
{
    // Reads the stored switch, not the state derived at the tick, so the text needs no running
    // audio.
    const float t = delayMsFor(x);
    if (Handover::get(m_aSettings.uTempoSync) != 0)
        NoteSync::delayText(NoteSync::syncedDelay(0.001 * t), text);
    else
        formatNumber(text, "%4.0f ms", t);
}

void DidavuRiredud::getDetuneString(float x, std::string& text) const
{
    // Shows whole cents, 0.75 giving +25 ct, although the sound uses the unrounded detune.
    psySignedText(psyRoundHalfEven(100.0f * (x - 0.5f)), "%+2.0f ct", "%2.0f ct", text);
}

void DidavuRiredud::getStDelayString(float x, std::string& text) const
{
    // Shows the right delay as a fraction of the left, from 1.00 down to 0.50.
    formatNumber(text, "%1.2f", 1.0f - 0.5f * x);
}

void DidavuRiredud::getPitchString(float x, std::string& text) const
{
    // Uses the same rounding as applyRates, so the text names the semitone that is played.
    psySignedText(psyRoundHalfEven(24.0f * x - 12.0f), "%+2.0f", "%2.0f", text);
}

} // namespace QZ::DSP
