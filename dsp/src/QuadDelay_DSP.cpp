#include "dsp/src/QuadDelay_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/SanitizedPairs_DSP.h"
#include "dsp/src/UnitValue_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Weights of taps 0..3 in each output: the taps on the line's left channel
// (0, 1) feed mainly the right output, those on its right channel the left
// one. Each row sums to 2, which the 0.5 of the wet and feedback gains
// makes up for.
const Vec4 kQuadMatrixL(0.0f, 0.05f, 1.0f, 0.95f);
const Vec4 kQuadMatrixR(1.0f, 0.95f, 0.0f, 0.05f);
constexpr int kQuadTapChannel[4] = {0, 0, 1, 1};

// Oscillator rate factors of the free-running taps.
const Vec4 kQuadRateFactors(1.029f, 0.917f, 0.972f, 1.091f);

// Highest one-pole coefficient of the line filters.
constexpr float kQuadMaxCoefficient = 0.99f;

// Modulation depth: 0.000185 e^(5x) seconds, read from the exponential
// table (432.80849 entries = 5 / ln 2 octaves of 60 entries).
constexpr float kQuadDepthScale = 0.000185f;
constexpr float kQuadDepthEntries = 432.80849f;

} // namespace

float QuadDelay::delayTimeFor(float x)
{
    const float root = 1.1991712f * x + 0.070710674f;
    return root * root;
}

void QuadDelay::setStorage(float* storage, std::size_t floats)
{
    if (storage != nullptr && floats >= kStorageFloats)
        m_aLine.attach(storage, kLineFrames);
    else
        m_aLine.attach(nullptr, 0);
}

// --- setters (any thread) ---

void QuadDelay::post(uint32_t bits)
{
    Handover::post(m_uPending, bits);
}

void QuadDelay::setParamTime(float x)
{
    Handover::set(m_aSettings.fTime, unitValue(x), m_uPending, eTimeBit);
}

void QuadDelay::setParamWet(float x)
{
    Handover::set(m_aSettings.fWet, unitValue(x), m_uPending, eGainsBit);
}

void QuadDelay::setParamFeedback(float x)
{
    Handover::set(m_aSettings.fFeedback, unitValue(x), m_uPending, eGainsBit);
}

void QuadDelay::setParamDiffusion(float x)
{
    Handover::set(m_aSettings.fDiffusion, unitValue(x), m_uPending, eLayoutBit);
}

void QuadDelay::setParamTempoSync(float x)
{
    Handover::set(m_aSettings.uTempoSync, x > 0.5f ? 1u : 0u, m_uPending, eTempoSyncBit);
}

void QuadDelay::setParamInvert(float x)
{
    Handover::set(m_aSettings.uInvert, x > 0.5f ? 1u : 0u, m_uPending, eGainsBit);
}

void QuadDelay::setParamDelaySync(float x)
{
    Handover::set(m_aSettings.uDelaySync, x > 0.5f ? 1u : 0u, m_uPending, eLayoutBit);
}

void QuadDelay::setParamBass(float x)
{
    Handover::set(m_aSettings.fHighPassPitch, 120.0f * (1.0f - unitValue(x)), m_uPending, eFiltersBit);
}

void QuadDelay::setParamLpf(float x)
{
    Handover::set(m_aSettings.fLowPassPitch, 80.0f * unitValue(x) + 40.0f, m_uPending, eFiltersBit);
}

void QuadDelay::setParamHpf(float x)
{
    Handover::set(m_aSettings.fHighPassPitch, 120.0f * unitValue(x), m_uPending, eFiltersBit);
}

void QuadDelay::setParamModRate(float x)
{
    Handover::set(m_aSettings.fModRate, unitValue(x), m_uPending, eLayoutBit);
}

void QuadDelay::setParamModDepth(float x)
{
    Handover::set(m_aSettings.fModDepth, unitValue(x), m_uPending, eLayoutBit);
}

void QuadDelay::setParamInputMute(bool on)
{
    Handover::set(m_aSettings.uInputMute, on ? 1u : 0u, m_uPending, eGainsBit);
}

void QuadDelay::onBPMChanged(double bpm)
{
    float factor = 1.0f;
    if (TempoSyncedTime::tempoFactorFor(bpm, factor))
        Handover::set(m_aSettings.fTempoFactor, factor, m_uPending, eTempoBit);
}

void QuadDelay::onPositionChanged(double beats, bool)
{
    if (std::isfinite(beats))
        Handover::set(m_aSettings.dBeats, beats, m_uPending, ePositionBit);
}

void QuadDelay::resume()
{
    Handover::post(m_uResume, 1u);
    EffectBase::resume();
}

// --- lifecycle (kernel not running) ---

bool QuadDelay::init()
{
    m_aSettings = tSettings();
    m_uPending = eAllSettings;
    m_uResume = 0;
    m_aTime = TempoSyncedTime();
    m_fTempoFactor = 1.0f;
    m_fDiffusion = 0.0f;
    m_fModRatePitch = 0.0f;
    m_fDepthSamples = 0.0f;
    m_fSyncPhasePerBeat = 0.0f;
    m_fSyncPhaseStep = 0.0f;
    m_bDelaySync = false;
    m_vFilterState = Vec4::zero();
    m_vFilterCoef = Vec4::zero();
    m_vFeedback = Vec4::zero();
    m_vPhase = Vec4::zero();
    m_vPhaseStep = Vec4::zero();
    m_vBaseDelay = Vec4::zero();
    m_vTapPos = Vec4::zero();
    m_vTapStep = Vec4::zero();
    m_aGains.clear();
    m_aLine.clear();
    m_aTickWatch = TickWatch();
    if (m_fSampleRate > 0.0f)
        updateRateDependantValues();
    return EffectBase::init();
}

void QuadDelay::updateRateDependantValues()
{
    const float fs = m_fSampleRate;
    if (!(fs > 0.0f) || m_iControlPeriod < 1)
        return;
    if (fs != m_fLastSampleRate) {
        // Nothing of the old rate's signal stays: line, filters, last mix.
        m_aLine.clear();
        m_vFilterState = Vec4::zero();
        m_vFeedback = Vec4::zero();
    }
    m_fLastSampleRate = fs;
    m_fControlRate = fs / static_cast<float>(m_iControlPeriod);
    m_fGlideRate = 25.0f / fs;
    m_fOmegaPerHz = OnePole::c_fTwoPi / fs;
    m_aGains.setDuration(0.02, fs, m_iControlPeriod);
    applySettings(eAllSettings);
}

// --- control tick (audio thread) ---

void QuadDelay::onControlRate()
{
    m_aTickWatch.ticked();
    if (!(m_fControlRate > 0.0f))
        return; // no rate yet: the settings wait
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    if (Handover::take(m_uResume) != 0)
        applyResume();
    m_aGains.tick();
    // Triangle oscillators: one cycle per 4 phase units, +1 at phase 1.
    Vec4 phase = m_vPhase + m_vPhaseStep;
    phase = Vec4::select(Vec4::cmpLess(phase, Vec4(3.0f)), phase, phase - Vec4(4.0f));
    m_vPhase = phase;
    const Vec4 triangle = Vec4::min(Vec4(2.0f) - phase, phase);
    const Vec4 target = triangle * Vec4(m_fDepthSamples) + m_vBaseDelay;
    m_vTapStep = (target - m_vTapPos) * Vec4(m_fGlideRate);
}

void QuadDelay::applySettings(uint32_t bits)
{
    if (bits & eGainsBit)
        applyGains();
    if (bits & eFiltersBit)
        applyFilters();
    bool layout = false;
    if (bits & eLayoutBit) {
        applyLayoutInputs();
        layout = true;
    }
    if (bits & eTempoBit)
        m_fTempoFactor = Handover::get(m_aSettings.fTempoFactor);
    const bool newTime = (bits & eTimeBit) != 0;
    if (newTime) {
        const float seconds = delayTimeFor(Handover::get(m_aSettings.fTime));
        m_aTime.setTime(seconds, NoteSync::syncedDelay(seconds).fSeconds);
    }
    layout |= m_aTime.update(newTime, Handover::get(m_aSettings.uTempoSync) != 0, m_fTempoFactor);
    const bool locked = m_bDelaySync && m_aTime.isSynced();
    if (layout)
        setDelayTimes();
    else if ((bits & eTempoBit) && locked)
        m_vPhaseStep = Vec4(m_fTempoFactor * m_fSyncPhaseStep);
    if ((bits & ePositionBit) && locked)
        lockToPosition();
}

void QuadDelay::applyGains()
{
    const float sign = Handover::get(m_aSettings.uInvert) != 0 ? -1.0f : 1.0f;
    const float dryAmount = 1.0f - Handover::get(m_aSettings.fWet);
    m_aGains.setTargetOnly(eFeedbackGain, 0.5f * Handover::get(m_aSettings.fFeedback) * sign);
    m_aGains.setTargetOnly(eWetGain, 0.5f * sign * equalPower(1.0f - dryAmount));
    m_aGains.setTargetOnly(eDryGain, equalPower(dryAmount));
    m_aGains.setTargetOnly(eInputGain, Handover::get(m_aSettings.uInputMute) != 0 ? 0.0f : 1.0f);
    m_aGains.requestStart();
}

void QuadDelay::applyFilters()
{
    const float highPass = OnePole::coeffFromNote(Handover::get(m_aSettings.fHighPassPitch), m_fOmegaPerHz, kQuadMaxCoefficient);
    const float lowPass = OnePole::coeffFromNote(Handover::get(m_aSettings.fLowPassPitch), m_fOmegaPerHz, kQuadMaxCoefficient);
    m_vFilterCoef = Vec4(highPass, highPass, lowPass, lowPass);
}

void QuadDelay::applyLayoutInputs()
{
    m_fDiffusion = Handover::get(m_aSettings.fDiffusion);
    m_bDelaySync = Handover::get(m_aSettings.uDelaySync) != 0;
    m_fModRatePitch = 80.0f * Handover::get(m_aSettings.fModRate) - 60.0f;
    const float depth = Handover::get(m_aSettings.fModDepth);
    const float seconds =
        depth > 0.0f ? kQuadDepthScale * ExpTable::getValue(ExpTable::kUnityIndex + kQuadDepthEntries * depth) : 0.0f;
    m_fDepthSamples = seconds * m_fSampleRate;
}

void QuadDelay::setDelayTimes()
{
    // The delay in whole samples (held to the line).
    float samples = m_aTime.time() * m_fSampleRate + 0.5f;
    if (!(samples < static_cast<float>(kLineFrames)))
        samples = static_cast<float>(kLineFrames);
    const float whole = static_cast<float>(static_cast<int32_t>(samples));
    const float rate = ExpTable::getFreqFromPitch(m_fModRatePitch);
    const float freeStep = 4.0f * rate / m_fControlRate;
    const float d = m_fDiffusion;
    Vec4 factors;
    if (m_bDelaySync) {
        factors = Vec4(1.0f - 0.5f * d, 1.0f + 0.5f * d, 1.0f, 1.0f + d);
        // The power of two in hertz nearest to the rate (0.25 to 32 Hz).
        const float quantised = NoteSync::syncedRate(m_fModRatePitch).fPlainRate;
        m_fSyncPhasePerBeat = 0.5f * quantised;
        m_fSyncPhaseStep = quantised * 4.0f / m_fControlRate;
        m_vPhaseStep = Vec4(m_aTime.isSynced() ? m_fTempoFactor * m_fSyncPhaseStep : freeStep);
    } else {
        factors = Vec4(1.0f - 0.294822f * d, 1.0f + 0.593571f * d, 1.0f, 1.0f + d);
        m_vPhaseStep = Vec4(freeStep) * kQuadRateFactors;
    }
    // The swept length stays inside the line.
    const Vec4 depth(m_fDepthSamples);
    m_vBaseDelay = Vec4::min(Vec4::max(Vec4(whole) * factors, depth), Vec4(static_cast<float>(kLongestTap)) - depth);
    // The four oscillators restart in step.
    m_vPhase = Vec4(m_vPhase.first());
}

// Delay Sync with Tempo Sync: q/2 cycles per beat, at the top of the
// triangle (phase 1) whenever q x beats / 2 is whole.
void QuadDelay::lockToPosition()
{
    const float beats = static_cast<float>(Handover::get(m_aSettings.dBeats));
    const float b = m_fSyncPhasePerBeat * beats + 100.5f;
    m_vPhase = Vec4(4.0f * (b - std::floor(b)) - 1.0f);
}

void QuadDelay::applyResume()
{
    m_aGains.land();
    m_vTapStep = Vec4::zero();
    m_vTapPos = Vec4::zero();
    m_vFilterState = Vec4::zero();
    m_vFeedback = Vec4::zero();
    m_aLine.restart();
}

void QuadDelay::settle()
{
    m_aGains.land();
    m_vTapStep = Vec4::zero();
}

// --- frames (audio thread) ---

// inline: the buffer loop below takes it in (code built position-independent
// does not inline a plain member). Full: the line isFull().
template <bool Full>
inline void QuadDelay::processFrame(tRunning& run, Vec4 in, float& outL, float& outR) const
{
    run.gains += m_aGains.step(0);
    const __m128 gains = run.gains.get();
    const Vec4 feedbackGain = _mm_shuffle_ps(gains, gains, _MM_SHUFFLE(0, 0, 0, 0));
    const Vec4 inputGain = _mm_shuffle_ps(gains, gains, _MM_SHUFFLE(3, 3, 3, 3));
    const Vec4 wet = _mm_shuffle_ps(gains, gains, _MM_SHUFFLE(1, 1, 1, 1));
    const Vec4 dry = _mm_unpackhi_ps(gains, gains); // lanes 0 and 1

    // Line input, then Treble (low-pass) and Bass (high-pass of the
    // low-passed signal), both from the states before this frame; in is
    // (L, R, 0, 0).
    const Vec4 v = feedbackGain * run.feedback + inputGain * in;
    const __m128 state = run.filterState.get();
    const __m128 low = _mm_movehl_ps(state, state);
    alignas(16) float written[4];
    (Vec4(low) - run.filterState).store(written);
    run.filterState += m_vFilterCoef * (Vec4(_mm_movelh_ps(low, v.get())) - run.filterState);

    run.tapPos += m_vTapStep;
    Vec4 taps;
    if constexpr (Full) {
        run.line.pushStreamingFull(written);
        taps = run.line.readLinear4Full(run.tapPos.get(), kQuadTapChannel);
    } else {
        run.line.pushStreaming(written);
        taps = run.line.readLinear4(run.tapPos.get(), kQuadTapChannel);
    }
    // Both mixes in one vector, each summed as Vec4::sum does: (0 + 2) + (1 + 3).
    const __m128 weightedL = (kQuadMatrixL * taps).get();
    const __m128 weightedR = (kQuadMatrixR * taps).get();
    const __m128 pairs = _mm_add_ps(_mm_movelh_ps(weightedL, weightedR), _mm_movehl_ps(weightedR, weightedL));
    const __m128 mixes = _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(2, 3, 0, 1))); // L . R .
    run.feedback = _mm_shuffle_ps(mixes, mixes, _MM_SHUFFLE(2, 0, 2, 0)); // L R L R

    // in x dry + wet x mix, left and right in lanes 0 and 1.
    const Vec4 outs = in * dry + wet * run.feedback;
    outL = outs.first();
    outR = outs.lane(1);
}

void QuadDelay::processBuffer(const float* const* in, float** out, int frames)
{
    if (m_aTickWatch.missedTick(frames, m_iControlPeriod))
        settle();
    // A resume empties the line before the block, not at the next tick, so
    // that no old repeat sounds when the component comes back on.
    if (m_fControlRate > 0.0f && Handover::take(m_uResume) != 0)
        applyResume();
    if (CpuFeatures::hasAvx())
        runBufferAvx(in, out, frames);
    else
        runBuffer(in, out, frames);
}

// The outputs are the host's or the rack's buffers, never the kernel's own
// state nor its line, so that the frames need not read that state again
// after each output they store; the running state is a local over the
// stretch (in registers), which the line's stores cannot reach either.
inline void QuadDelay::runStretch(const SanitizedPairs& in, float* __restrict outL, float* __restrict outR, int n)
{
    tRunning run{m_aLine, m_aGains.current(0), m_vFilterState, m_vFeedback, m_vTapPos};
    if (run.line.isFull()) {
        for (int i = 0; i < n; ++i)
            processFrame<true>(run, in.pair(i), outL[i], outR[i]);
    } else {
        for (int i = 0; i < n; ++i)
            processFrame<false>(run, in.pair(i), outL[i], outR[i]);
    }
    m_aLine = run.line;
    m_aGains.setCurrentVector(0, run.gains);
    m_vFilterState = run.filterState;
    m_vFeedback = run.feedback;
    m_vTapPos = run.tapPos;
}

// The frames in stretches of the sanitized input's pairs.
inline void QuadDelay::runFrames(const float* const* in, float** out, int frames)
{
    SanitizedPairs input;
    input.forStretches(in, 0, frames, [&](int start, int n) { runStretch(input, out[0] + start, out[1] + start, n); });
}

[[gnu::target("avx"), gnu::flatten]] void QuadDelay::runBufferAvx(const float* const* in, float** out, int frames)
{
    runFrames(in, out, frames);
}

[[gnu::flatten]] void QuadDelay::runBuffer(const float* const* in, float** out, int frames)
{
    runFrames(in, out, frames);
}

} // namespace QZ::DSP
