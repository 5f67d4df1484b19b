/*
 * Turns a stereo input into a chorus or vibrato made of one dry path and one delayed path. Both
 * channels are summed to mono, band-limited, shelved and written to a delay line whose read
 * position an LFO moves; the dry and delayed signals are then spread over left and right. Setters
 * only store a value and raise a pending bit, and the next control tick or rate update turns all
 * settings into coefficients, LFO speed and ramp targets. Sample processing works from those
 * results through two banks of four one-pole filters, so the rate must be set before any sound
 * comes out.
 */
#include "dsp/src/VaneEnsemble_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Smoothed values reach their targets over about 20 ms.
constexpr double c_dEnsembleRampSeconds = 0.020000001;

// Fixed corners as note numbers: input tracker 26.0 Hz, dry low-pass
// 10.55 kHz, pre-delay low-pass 4.19 kHz, feed low-pass 14.92 kHz.
constexpr float c_fEnsembleTrackerNote = 20.0f;
constexpr float c_fEnsembleDryNote = 124.0f;
constexpr float c_fEnsemblePreDelayNote = 108.0f;
constexpr float c_fEnsembleFeedNote = 130.0f;

// Vibrato mode smooths the read position at 1.6223 Hz.
constexpr float c_fEnsembleVibratoSmoother = 1.6223f;

// Chorus depth: 2.6 ms of samples.
constexpr float c_fEnsembleChorusDepth = 0.0026f;

float ensembleGain(float dB)
{
    return ExpTable::getGainFromDB(dB);
}

float ensembleHz(float note)
{
    return ExpTable::getFreqFromPitch(note);
}

} // namespace

VaneEnsemble::VaneEnsemble() = default;

// Returns the power of two above 12 ms of samples: at 48 kHz, 576 samples give 9 whole octaves and
// so 1024 frames. A rate that is zero, negative or NaN gives 0, and the shift is capped at 2^30.
int32_t VaneEnsemble::delayFramesFor(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 0;
    const double twelveMs = 0.012 * sampleRate;
    const int octaves = twelveMs >= 1.0 ? static_cast<int>(std::log(twelveMs) / std::log(2.0)) : 0;
    return int32_t{1} << (octaves + 1 < 30 ? octaves + 1 : 30);
}

// Pointer and size are kept because the length in use depends on the sample rate:
// updateRateDependantValues calls this again with the same storage. The line gets the smaller of
// the wanted and the provided length.
void VaneEnsemble::setDelayStorage(float* storage, int32_t frames)
{
    m_pStorage = storage;
    m_iStorageFrames = storage != nullptr ? frames : 0;
    const int32_t wanted = delayFramesFor(m_fSampleRate);
    m_aLine.attach(m_pStorage, wanted < m_iStorageFrames ? wanted : m_iStorageFrames);
}

bool VaneEnsemble::init()
{
    // The values below match the formulas of applySettings with the controls at 0.5, apart from
    // the full stereo width: a delay of 0.5 gives 1 + 2.6 * 0.5 = 2.3, for example. The line is
    // detached here and stays so until setDelayStorage runs again, directly or through a rate
    // update.
    m_aSettings = tSettings();
    m_uPending = 0;
    m_aRamp.clear();
    m_aRamp.setCurrentLane(eFeed, 1.0f);
    m_aRamp.setTargetOnly(eFeed, 1.0f);
    m_aRamp.setTarget(eCentre, (2.3f - 1.0f) * 0.5f);
    m_fNoteRate = 0.0f;
    m_bVibrato = false;
    m_bSync = false;
    m_fTempo = 2.0f;
    m_fVolume = 1.0f;
    m_fChorusPitch = -28.7891f;
    m_fVibratoDepth = 0.0f;
    m_fChorusDelayFactor = 2.3f;
    m_fVibratoPitch = -5.0f;
    m_fMix = 0.5f;
    m_fStereo = 1.0f;
    m_fVibratoDelayFactor = 4.296f;
    m_fDelayFactor = 1.0f;
    m_aLine.attach(nullptr, 0);
    m_bSettingsApplied = false;
    return EffectBase::init();
}

void VaneEnsemble::resume()
{
    m_vBank1In = m_vBank1State = m_vBank2State = Vec4::zero();
    // Every ramp lane except the feed restarts from zero, so the output gains fade in towards
    // their targets. The feed keeps its level because applySettings never sets a target for it.
    const float feed = m_aRamp.currentLane(eFeed);
    m_aRamp.setCurrent(0.0f);
    m_aRamp.setCurrentLane(eFeed, feed);
    m_aRamp.requestStart();
    m_fPhase = 0.0f;
    EffectBase::resume();
}

void VaneEnsemble::updateRateDependantValues()
{
    // The inverse rate comes first, since the LFO increment and the angular factor are built from
    // it. A rate that is not positive leaves it at 0, which the processing methods take as the
    // sign to output silence.
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    m_fInverseRate = rate > 0.0f ? 1.0f / rate : 0.0f;
    m_aRamp.setDuration(c_dEnsembleRampSeconds, rate, m_iControlPeriod);
    updateIncrement(m_bVibrato ? m_fVibratoPitch : m_fChorusPitch);
    m_fAngular = OnePole::c_fTwoPi * m_fInverseRate;
    setDelayStorage(m_pStorage, m_iStorageFrames);
    m_aLine.clear();
    // The lanes are read, patched and written back because the two coefficient vectors have two
    // writers: the fixed corners are set here, the lanes that depend on settings in applySettings.
    // Neither may overwrite the other's lanes.
    alignas(16) float c1[4];
    alignas(16) float c2[4];
    m_vCoeff1.store(c1);
    m_vCoeff2.store(c2);
    c1[0] = OnePole::coeffFromNote(c_fEnsembleTrackerNote, m_fAngular);
    c2[0] = OnePole::coeffFromNote(c_fEnsembleDryNote, m_fAngular);
    c2[2] = OnePole::coeffFromNote(c_fEnsemblePreDelayNote, m_fAngular);
    c1[2] = OnePole::coeffFromNote(c_fEnsembleFeedNote, m_fAngular);
    m_vCoeff1 = Vec4::load(c1);
    m_vCoeff2 = Vec4::load(c2);
    // Settings derived from the rate (depths, corners) are recomputed once
    // the owner has sent any; a kernel that got none stays silent.
    if ((Handover::take(m_uPending) != 0) || m_bSettingsApplied)
        applySettings();
}

template <class T>
void VaneEnsemble::setInput(T& field, T value)
{
    Handover::set(field, value, m_uPending, ePendingSettings);
}

void VaneEnsemble::setParamVolume(float x) { setInput(m_aSettings.fVolume, x); }
void VaneEnsemble::setParamMix(float x) { setInput(m_aSettings.fMix, x); }
void VaneEnsemble::setParamStereo(float x) { setInput(m_aSettings.fStereo, x); }
void VaneEnsemble::setParamBass(float x) { setInput(m_aSettings.fBass, x); }
void VaneEnsemble::setParamMid(float x) { setInput(m_aSettings.fMid, x); }
void VaneEnsemble::setParamTreble(float x) { setInput(m_aSettings.fTreble, x); }
void VaneEnsemble::setParamDelay(float x) { setInput(m_aSettings.fDelay, x); }
void VaneEnsemble::setParamVibratoDepth(float x) { setInput(m_aSettings.fVibratoDepth, x); }
void VaneEnsemble::setParamVibratoRate(float x) { setInput(m_aSettings.fVibratoRate, x); }
void VaneEnsemble::setParamChorusIntens(float x) { setInput(m_aSettings.fChorusIntens, x); }
void VaneEnsemble::setParamMode(bool vibrato) { setInput(m_aSettings.uVibrato, vibrato ? 1u : 0u); }
void VaneEnsemble::setParamTempoSync(bool on) { setInput(m_aSettings.uSync, on ? 1u : 0u); }

void VaneEnsemble::applySettings()
{
    // Each setting is read once, so all formulas below use the same value even if a setter writes
    // meanwhile.
    const tSettings s = {Handover::get(m_aSettings.fVolume),        Handover::get(m_aSettings.fMix),
                         Handover::get(m_aSettings.fStereo),        Handover::get(m_aSettings.fBass),
                         Handover::get(m_aSettings.fMid),           Handover::get(m_aSettings.fTreble),
                         Handover::get(m_aSettings.fDelay),         Handover::get(m_aSettings.fVibratoDepth),
                         Handover::get(m_aSettings.fVibratoRate),   Handover::get(m_aSettings.fChorusIntens),
                         Handover::get(m_aSettings.uVibrato),       Handover::get(m_aSettings.uSync)};
    alignas(16) float c1[4];
    alignas(16) float c2[4];
    m_vCoeff1.store(c1);
    m_vCoeff2.store(c2);

    // Output gains: dry to the left, wet (with its make-up) to the right,
    // narrowed by the stereo width.
    m_fVolume = ensembleGain(30.0f * s.fVolume - 15.0f);
    m_fMix = s.fMix;
    m_fStereo = 0.5f + 0.5f * s.fStereo;
    const float v = m_fVolume;
    const float w = m_fStereo;
    const float x = m_fMix;
    m_aRamp.setTargetOnly(eDryLeft, v * w * (1.0f - x));
    m_aRamp.setTargetOnly(eWetRight, v * w * x * c_fWetMakeUp);
    m_aRamp.setTargetOnly(eWetLeft, v * (1.0f - w) * x * c_fWetMakeUp);
    m_aRamp.setTargetOnly(eDryRight, v * (1.0f - w) * (1.0f - x));

    // Low shelf: (g - 1) times the Mid low-pass of the dry signal.
    const float g = ensembleGain(20.0f * s.fBass - 20.0f);
    m_aRamp.setTargetOnly(eBassMinusOne, g - 1.0f);
    m_fMidScale = m_fAngular / (0.5f * g + 0.5f);
    m_fMidFrequency = ensembleHz(57.0f + 80.0f * (1.0f - s.fMid));
    c1[3] = OnePole::coeff(m_fMidFrequency, m_fMidScale);
    c2[1] = OnePole::coeff(ensembleHz(38.0f + 100.0f * s.fTreble), m_fAngular);

    // Delay and depth.
    m_fDelayFactor = ensembleGain(10.0f * s.fDelay - 5.0f);
    m_fChorusDelayFactor = 1.0f + 2.6f * s.fDelay;
    const float y = 1.26f * s.fVibratoDepth + 0.09f;
    // The two lines meet at y = 0.5, where both give 5.0, so the delay does not jump as the depth
    // control crosses that point.
    m_fVibratoDelayFactor = y >= 0.5f ? 6.6f - 3.2f * y : 24.0f - 38.0f * y;
    m_fVibratoDepth = y * m_fSampleRate * 0.002f;
    m_fVibratoPitch = 22.0f * s.fVibratoRate - 16.0f;
    // The rate of 0.1 to 3 Hz is turned into a note number (0.0022727272 is 1/440), because
    // setLfoF takes a pitch in both modes.
    m_fChorusPitch = 69.0f + (12.0f / std::log(2.0f)) * std::log((2.9f * s.fChorusIntens + 0.1f) * 0.0022727272f);

    m_bSync = s.uSync != 0;
    m_bVibrato = s.uVibrato != 0;
    if (m_bVibrato) {
        setLfoF(m_fVibratoPitch);
        c1[1] = OnePole::coeff(c_fEnsembleVibratoSmoother, m_fAngular);
        m_aRamp.setTargetOnly(eDepth, m_fVibratoDepth);
        // The LFO adds 0 to 1 to this centre before the depth scales it, so a factor f sweeps from
        // (f - 1) / 2 to (f + 1) / 2. In chorus mode f = 2.3 gives 0.65 to 1.65 times 2.6 ms,
        // about 1.7 to 4.3 ms.
        m_aRamp.setTargetOnly(eCentre, (m_fDelayFactor * m_fVibratoDelayFactor - 1.0f) * 0.5f);
    } else {
        setLfoF(m_fChorusPitch);
        c1[1] = 1.0f;
        m_aRamp.setTargetOnly(eDepth, c_fEnsembleChorusDepth * m_fSampleRate);
        m_aRamp.setTargetOnly(eCentre, (m_fChorusDelayFactor - 1.0f) * 0.5f);
    }
    m_vCoeff1 = Vec4::load(c1);
    m_vCoeff2 = Vec4::load(c2);
    m_aRamp.requestStart();
    m_bSettingsApplied = true;
}

void VaneEnsemble::setLfoF(float pitch)
{
    // The note rate must be set before the increment, which uses it when synced.
    m_fNoteRate = NoteSync::syncedRate(pitch).fCyclesPerBeat;
    updateIncrement(pitch);
}

void VaneEnsemble::updateIncrement(float pitch)
{
    // The factor 2 is there because one LFO cycle spans two units of phase. Synced at 2 beats per
    // second and 1 cycle per beat, 48 kHz gives 4 / 48000 per sample, a cycle of 24000 samples or
    // half a second.
    m_fLfoIncrement = m_bSync ? 2.0f * m_fTempo * m_fNoteRate * m_fInverseRate
                              : 2.0f * ensembleHz(pitch) * m_fInverseRate;
}

void VaneEnsemble::onBPMChanged(double bpm)
{
    // The tempo is converted before the sync flag is tested, so it is also followed while sync is
    // off and is ready when sync is switched on.
    if (Lfo::beatsPerSecond(bpm, m_fTempo) && m_bSync)
        m_fLfoIncrement = 2.0f * m_fTempo * m_fNoteRate * m_fInverseRate;
}

void VaneEnsemble::onPositionChanged(double beats, bool playing)
{
    if (!m_bSync)
        return;
    if (playing) {
        // Only the fraction of a cycle counts, so the whole offset of 100 does not shift the
        // phase: beat 2.25 at 1 cycle per beat gives 102.25, fraction 0.25, phase 0.5.
        const float v = static_cast<float>(beats) * m_fNoteRate + 100.0f;
        if (std::isfinite(v))
            m_fPhase = Lfo::wrap(2.0f * (v - std::floor(v)));
    }
    m_fLfoIncrement = 2.0f * m_fTempo * m_fNoteRate * m_fInverseRate;
}

void VaneEnsemble::onControlRate()
{
    // Settings come before the tick so that it sees their new targets and start request.
    if (Handover::take(m_uPending) != 0)
        applySettings();
    m_aRamp.tick();
}

// Bank 1 holds the input tracker, read position, delay feed and shelf low-pass; bank 2 holds the
// dry, wet and pre-delay low-passes. Each bank is updated as a whole, so a value that feeds an
// earlier stage waits in m_vBank1In or a state lane for the next step. Reordering the loads,
// stores and updates changes these one-sample delays.
inline void VaneEnsemble::step(float sum, float& left, float& right)
{
    alignas(16) float in1[4];
    alignas(16) float s1[4];
    alignas(16) float s2[4];
    alignas(16) float a[4];
    alignas(16) float b[4];
    m_vBank1In.store(in1);
    in1[0] = sum;
    m_fPhase = Lfo::wrap(m_fPhase + m_fLfoIncrement);
    const float magnitude = std::fabs(m_fPhase);

    // The feed sample of the previous step goes in; the read position is the
    // smoothed delay position of the previous step.
    m_vBank1State.store(s1);
    m_aLine.push(s1[2]);
    const float delayed = m_aLine.readLinear(s1[1]);

    m_aRamp.advance();
    m_aRamp.current(0).store(a);
    m_aRamp.current(1).store(b);

    const Vec4 highPassed = OnePole::highPass(m_vBank1State, Vec4::load(in1), m_vCoeff1);
    m_vBank1State.store(s1);
    m_vBank2State.store(s2);
    const float position = a[eCentre] + magnitude;
    OnePole::lowPass(m_vBank2State, Vec4(highPassed.first(), delayed, s1[3] + s2[0], position), m_vCoeff2);
    m_vBank2State.store(s2);
    m_vBank1In = Vec4(0.0f, position * a[eDepth], s2[2] * a[eFeed], s2[0] * a[eBassMinusOne]);

    const float dry = s2[0];
    const float wet = s2[1];
    // The second ramp vector holds lanes 4 to 7, hence the - 4 on the gain indices.
    left = dry * b[eDryLeft - 4] + wet * b[eWetLeft - 4];
    right = wet * b[eWetRight - 4] + dry * b[eDryRight - 4];
}

void VaneEnsemble::processBuffer(const float* const* in, float** out, int frames)
{
    if (frames < 1)
        return;
    if (!(m_fInverseRate > 0.0f)) {
        for (int i = 0; i < frames; ++i)
            out[0][i] = out[1][i] = 0.0f;
        return;
    }
    for (int i = 0; i < frames; ++i)
        step(Sanitize::sample(in[0][i]) + Sanitize::sample(in[1][i]), out[0][i], out[1][i]);
    publishLamp();
}

// Unlike processBuffer, this does not publish the lamp.
void VaneEnsemble::processSample(float a, float b, float& left, float& right)
{
    if (!(m_fInverseRate > 0.0f)) {
        left = right = 0.0f;
        return;
    }
    step(Sanitize::sample(a) + Sanitize::sample(b), left, right);
}

void VaneEnsemble::publishLamp()
{
    // Half the increment times the sample rate gives the LFO frequency back in hertz.
    Handover::put(m_fLamp, Lfo::lamp(m_fPhase > 0.0f, m_fLfoIncrement * m_fSampleRate * 0.5f));
}

float VaneEnsemble::displayLfoLamp() const
{
    return isSuspended() ? 0.0f : Handover::get(m_fLamp);
}

} // namespace QZ::DSP
