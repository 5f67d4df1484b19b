/*
 * Turns the reverb settings into ramp targets and runs the springs' feedback loops one frame at a
 * time. Setters only store a value and post a bit; onControlRate takes the bits, recomputes the
 * targets and moves the ramp, and runFrame reads the ramp's lanes while it filters, feeds the
 * springs and keeps their ends for the next frame. A new rate sets sizes and places the springs
 * before it recomputes the targets, which depend on both rate and line size.
 */
#include "dsp/src/SpringModel_DSP.h"

#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NearestRounding_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/src/UnitValue_DSP.h"

#include <cstring>

namespace QZ::DSP {

namespace {

constexpr float kSpringMaxCoefficient = 0.99f;

// Ceiling of a non-negative delay, whatever the rounding mode.
int32_t springCeil(float v)
{
    // The cast truncates, which is the floor for v >= 0: 1320.25 becomes 1321, while 1320 stays as
    // it is.
    const int32_t n = static_cast<int32_t>(v);
    return v > static_cast<float>(n) ? n + 1 : n;
}

} // namespace

// Two pairs of springs: 0 and 2 short with the notch near 2.7 kHz, 1 and 3
// long with it near 2.1 kHz; the mono kernel has the first pair.
template <int Springs>
const typename SpringModel<Springs>::tSpring SpringModel<Springs>::kSpringTable[4] = {
    {1.0f, 120.0f, 0.9f, 1.15f, 1.135f},
    {1.29f, 116.0f, 0.9f, 1.5f, 1.135f},
    {1.01f, 120.0f, 0.9f, 1.15f, 1.135f},
    {1.28f, 116.0f, 0.9f, 1.5f, 1.135f},
};

template <int Springs>
int32_t SpringModel<Springs>::ringSizeFor(float sampleRate)
{
    // 3.65 ms covers the longest stage delay in the table: 1.5 ms x 1.135^7 is about 3.64 ms. The
    // size must be a power of two because the ring indices wrap with a mask.
    return DelayMemory::ringSizeFor(static_cast<double>(sampleRate * 0.00365f));
}

template <int Springs>
int32_t SpringModel<Springs>::lineSizeFor(float sampleRate)
{
    // 71 ms covers half of the longest spring: 110 ms x 1.29 / 2 = 70.95 ms.
    return DelayMemory::ringSizeFor(static_cast<double>(sampleRate * 0.071f));
}

template <int Springs>
float SpringModel<Springs>::coefficient(float pitch) const
{
    return OnePole::coeffFromNote(pitch, m_fOmegaPerHz, kSpringMaxCoefficient);
}

template <int Springs>
Vec4 SpringModel<Springs>::notch(Vec4 x, Vec4& a, Vec4& b, Vec4 f, Vec4 d)
{
    // Subtracts the band-pass value left by the previous sample, so the output is known before the
    // section moves on.
    const Vec4 s = x - a;
    StateVariable::integrate(d * s - b, a, b, f);
    return s;
}

template <int Springs>
float SpringModel<Springs>::notchFrequency(float pitch, float sampleRate)
{
    // Capped below 1 as a state-variable section's coefficient: at low rates
    // the notch lies near or above Nyquist, where the section would ring up.
    const float f = ExpTable::getFreqFromPitch(pitch) * 2.0f / sampleRate;
    // Written as a negation so that a NaN also ends up as 0.
    if (!(f > 0.0f))
        return 0.0f;
    return f < StateVariable::c_fMaxCoeff ? f : StateVariable::c_fMaxCoeff;
}

template <int Springs>
void SpringModel<Springs>::setStorage(float* storage, std::size_t floats)
{
    m_pStorage = storage;
    // A size of 0 goes with a null block. The springs keep their old placement until
    // updateRateDependantValues runs again.
    m_uStorageFloats = storage != nullptr ? floats : 0;
}

// --- setters (any thread) ---

template <int Springs>
void SpringModel<Springs>::setParamReverbTime(float x)
{
    // All setters share one bit, because the tick recomputes every target anyway; several changes
    // between two ticks cost one pass.
    Handover::set(m_aSettings.fReverbTime, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamSpringLength(float x)
{
    Handover::set(m_aSettings.fSpringLength, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamReverb(float x)
{
    Handover::set(m_aSettings.fReverb, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamBass(float x)
{
    Handover::set(m_aSettings.fBass, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamLowDamping(float x)
{
    Handover::set(m_aSettings.fLowDamping, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamHighDamping(float x)
{
    Handover::set(m_aSettings.fHighDamping, unitValue(x), m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::setParamInputMute(bool on)
{
    // Muting takes only the input gain to 0. The loop keeps running, so the tail rings out.
    Handover::set(m_aSettings.uInputMute, on ? 1u : 0u, m_uPending, 1u);
}

template <int Springs>
void SpringModel<Springs>::resume()
{
    // Only posted here, since the audio thread may be inside the rings and filters; beginBlock or
    // the control tick, whichever comes first, does the clearing.
    Handover::post(m_uResume, 1u);
    EffectBase::resume();
}

// --- lifecycle (model not running) ---

template <int Springs>
bool SpringModel<Springs>::init()
{
    m_aSettings = tSettings();
    // Posted from the start, so the first tick with a known rate applies the default settings.
    m_uPending = 1u;
    m_uResume = 0;
    m_iWritePosA = 0;
    m_iRampState = 0;
    m_vFeedbackIn = m_vInputLp = m_vLoopLp = m_vDampLp = Vec4::zero();
    m_vNotchA = m_vNotchB = m_vNotchFreq = m_vHighDampCoef = Vec4::zero();
    m_vNotchDamp = Vec4::zero();
    m_aRamp.clear();
    for (int i = 0; i < Springs; ++i) {
        const tSpring& c = kSpringTable[i];
        m_aSprings[i].init(c.fLengthFactor, c.fNotchPitch, c.fNotchDamping, c.fFirstTap, 0.0f, c.fTapRatio);
    }
    m_aTickWatch = TickWatch();
    // Must follow the loop above: placing the springs reads their taps and notch pitches.
    if (m_fSampleRate > 0.0f)
        updateRateDependantValues();
    return EffectBase::init();
}

template <int Springs>
void SpringModel<Springs>::updateRateDependantValues()
{
    const float fs = m_fSampleRate;
    if (!(fs > 0.0f) || m_iControlPeriod < 1)
        return;
    m_aRamp.setDuration(0.02, fs, m_iControlPeriod);
    m_iWritePosA = 0;
    m_vFeedbackIn = m_vInputLp = m_vLoopLp = m_vDampLp = m_vNotchA = m_vNotchB = Vec4::zero();
    // Needed before applySettings, whose filter coefficients are scaled by it.
    m_fOmegaPerHz = OnePole::c_fTwoPi / fs;
    m_iRingSize = ringSizeFor(fs);
    m_iLineSize = lineSizeFor(fs);
    placeSprings();
    alignas(16) float frequency[4] = {};
    alignas(16) float damping[4] = {};
    for (int i = 0; i < Springs; ++i) {
        frequency[i] = notchFrequency(m_aSprings[i].getNotchPitch(), fs);
        // A table damping of 0.9 gives 2 - 1.8 = 0.2. Lanes without a spring stay 0.
        damping[i] = 2.0f - 2.0f * m_aSprings[i].getNotchDamping();
    }
    m_vNotchFreq = Vec4::load(frequency);
    m_vNotchDamp = Vec4::load(damping);
    applySettings();
}

// Each spring's rings and lines in its part of the owner's block, cleared;
// without enough storage the springs are detached (silent).
template <int Springs>
void SpringModel<Springs>::placeSprings()
{
    const std::size_t perSpring = SpringCombFilter::floatsFor(m_iRingSize, m_iLineSize);
    // All or nothing: a block too small for every spring detaches them all. At 48 kHz one spring
    // takes 8 x 256 + 2 x 4096 = 10240 floats, four take 40960.
    const bool fits = m_pStorage != nullptr && m_uStorageFloats >= Springs * perSpring;
    if (fits)
        std::memset(m_pStorage, 0, sizeof(float) * Springs * perSpring);
    for (int i = 0; i < Springs; ++i) {
        m_aSprings[i].setSizes(m_iRingSize, m_iLineSize);
        m_aSprings[i].setSampleRate(m_fSampleRate, fits ? m_pStorage + i * perSpring : nullptr);
    }
}

// --- control tick (audio thread) ---

template <int Springs>
int32_t SpringModel<Springs>::onControlRate()
{
    m_aTickWatch.ticked();
    if (m_iRingSize == 0)
        return m_iRampState; // no rate yet: the settings wait
    // Settings come before the ramp's tick below, so a glide they request starts within this same
    // tick.
    if (Handover::take(m_uPending) != 0)
        applySettings();
    if (Handover::take(m_uResume) != 0)
        applyResume();
    m_iRampState = RampClock::phaseAfter(m_iRampState, m_aRamp.tick());
    // One test covers all six states: a NaN or infinity in any of them survives the addition and
    // makes the sum non-finite.
    if (!Sanitize::finite(m_vFeedbackIn + m_vInputLp + m_vLoopLp + m_vDampLp + m_vNotchA + m_vNotchB))
        applyResume(); // a state gone non-finite starts again from silence
    return m_iRampState;
}

// Every target from the settings as they stand: the loop gains, the static
// delays (half of each spring, in whole samples), filters and gains.
template <int Springs>
void SpringModel<Springs>::applySettings()
{
    // At x = 0.5 for both settings this is 70 dB and the length 55.5 ms, so k = -60 x 55.5 x
    // 10^-3.5, about -1.05 dB per pass. Some 57 passes then make 60 dB in 3.16 s.
    const float reverbTimeDb = 40.0f + 60.0f * Handover::get(m_aSettings.fReverbTime);
    const float length = 1.0f + 109.0f * Handover::get(m_aSettings.fSpringLength);
    // A loop of L_i ms falls by 60 dB in 10^(v/20 - 3) s: its gain is
    // 10^(-3 L_i 10^(-v/20)), in dB -60 L_i 10^(-v/20).
    const float k = -60.0f * length * ExpTable::getGainFromDB(-reverbTimeDb);
    const float samplesPerMs = 0.001f * m_fSampleRate;
    for (int i = 0; i < Springs; ++i) {
        SpringCombFilter& spring = m_aSprings[i];
        spring.setSpringLength(length);
        // The length factor scales the loss per pass, so a longer spring, which makes fewer passes
        // per second, decays in the same time as the others.
        m_aRamp.setTargetOnly(eFeedbackLanes + i, ExpTable::getGainFromDB(k * spring.getLengthFactor()));
        int32_t half = NearestRounding::apply(
            [](float ms, float perMs) { return static_cast<int32_t>(0.5f * ms * perMs); }, spring.getLength(),
            samplesPerMs);
        if (half > m_iLineSize)
            half = m_iLineSize - 1;
        // The delay glides as a float; runFrame rounds it up to whole samples on each frame.
        m_aRamp.setTargetOnly(eStaticDelayLanes + i, static_cast<float>(half));
    }
    // Turning Bass up lowers the cutoff: pitch 130 at 0, pitch 20 at 1.
    m_aRamp.setTargetOnly(eBassLane, coefficient(20.0f + 110.0f * (1.0f - Handover::get(m_aSettings.fBass))));
    m_aRamp.setTargetOnly(eLowDampingLane, coefficient(80.0f * Handover::get(m_aSettings.fLowDamping)));
    m_aRamp.setTargetOnly(eInputLane, Handover::get(m_aSettings.uInputMute) != 0 ? 0.0f : 1.0f);
    const float reverb = Handover::get(m_aSettings.fReverb);
    m_aRamp.setTargetOnly(eWetLane, reverb * reverb);
    // Requested once, after all the lanes have their targets, so that they glide together.
    m_aRamp.requestStart();
    m_vHighDampCoef = Vec4(coefficient(100.0f + 40.0f * (1.0f - Handover::get(m_aSettings.fHighDamping))));
}

template <int Springs>
void SpringModel<Springs>::applyResume()
{
    // Clears signal state only; ramp, settings and write position stay. With the rings all zero,
    // the position they resume from makes no difference.
    m_vInputLp = m_vLoopLp = m_vDampLp = m_vFeedbackIn = m_vNotchA = m_vNotchB = Vec4::zero();
    for (SpringCombFilter& spring : m_aSprings)
        spring.resume();
}

// --- frames (audio thread) ---

template <int Springs>
Vec4 SpringModel<Springs>::runFrame(Vec4 x)
{
    m_aRamp.advance();
    const __m128 controls = m_aRamp.current(0).get();
    const Vec4 bass = _mm_shuffle_ps(controls, controls, _MM_SHUFFLE(0, 0, 0, 0));
    const Vec4 lowDamping = _mm_shuffle_ps(controls, controls, _MM_SHUFFLE(1, 1, 1, 1));
    const Vec4 input = _mm_shuffle_ps(controls, controls, _MM_SHUFFLE(2, 2, 2, 2));

    const Vec4 h = OnePole::highPass(m_vInputLp, input * x, bass);
    // The springs' ends come from the previous frame, which closes the loop without needing this
    // frame's result.
    const Vec4 u = m_aRamp.current(1) * m_vFeedbackIn + h;
    const Vec4 h2 = OnePole::highPass(m_vLoopLp, u, lowDamping);
    // The filtered signal is the state itself: m_vDampLp is updated in place and feeds the notch
    // below.
    OnePole::lowPass(m_vDampLp, h2, m_vHighDampCoef);
    const Vec4 s = notch(m_vDampLp, m_vNotchA, m_vNotchB, m_vNotchFreq, m_vNotchDamp);

    // One position serves the rings of all springs, so it moves once per frame: 255 wraps to 0 in
    // a ring of 256. Without a rate it stays at 0.
    m_iWritePosA = m_iRingSize > 0 ? (m_iWritePosA + 1) & (m_iRingSize - 1) : 0;
    alignas(16) float springInput[4];
    alignas(16) float staticDelay[4];
    alignas(16) float output[4] = {};
    alignas(16) float feedback[4] = {};
    s.store(springInput);
    m_aRamp.current(2).store(staticDelay);
    for (int i = 0; i < Springs; ++i) {
        // The first line delays by the static delay plus one sample.
        const int32_t back = 1 + springCeil(staticDelay[i]);
        output[i] = m_aSprings[i].run(springInput[i], back, m_iWritePosA, feedback[i]);
    }
    // Must follow the loop, as the old values were this frame's input.
    m_vFeedbackIn = Vec4::load(feedback);
    return Vec4::load(output);
}

// The member definitions live in this source file, so another spring count needs its own line here
// and the matching extern declaration in the header, or it will not link.
template class SpringModel<2>;
template class SpringModel<4>;

} // namespace QZ::DSP
