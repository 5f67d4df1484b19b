/*
 * Runs a modulated delay on the mono sum of a stereo frame and returns a stereo result. Setters
 * only store a value and raise a pending bit; processStereo takes the bits, derives the working
 * values, steps any running ramps, advances the LFO and then filters, reads and writes the delay
 * line. Tempo and position callbacks act directly on the LFO state instead. The mode in effect
 * indexes the constant tables, and it changes only when the fade has reached zero. Storage and
 * sample rate must be set before the delay has any effect.
 */
#include "dsp/src/FlangerTC_DSP.h"

#include "dsp/src/Handover_DSP.h"
#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "gp/src/Common/Rounding_GP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Per-frame steps of the intensity, stereo and mode-fade ramps.
constexpr float c_fFlangerRampStep = 0.001f;

// Per mode: intensity factor (of gain A, B or C), LFO width factor, LFO
// smoother cap (Hz), delay scale (s per unit of the LFO curve), input gain.
constexpr float c_fFlangerIntensityFactor[3] = {0.9f, 1.85f, 0.64f};
constexpr float c_fFlangerWidthFactor[3] = {1.2f, 2.8f, 4.5f};
constexpr float c_fFlangerSmootherCap[3] = {3.28f, 2.0f, 2.0f};
// At full width the upper LFO target is 2.11 times the width factor, which puts the longest delays
// at about 15.5, 9.6 and 14.6 ms, well below the 50 ms limit.
constexpr float c_fFlangerDelayScale[3] = {0.0044f, 0.00139f, 0.00139f};
constexpr float c_fFlangerInputGain[3] = {0.5f, 0.5f, 0.425f};

// The LFO target is (direction + 1.11) x width: a square wave between 0.11
// and 2.11 times the width.
constexpr float c_fFlangerLfoOffset = 1.11f;

// The delay line is written with this gain (and read back inverted).
constexpr float c_fFlangerWriteGain = -2.3f;

// Added to the input so the filters never run into denormals.
constexpr float c_fFlangerFloor = 1e-20f;

float flangerClampUnit(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; // NaN gives 0
}

// One ramp step towards target; true when the target is reached.
bool flangerRampStep(float& value, float step, float target)
{
    // The ramp goes on only while the old and new values lie on the same side of the target;
    // reaching or crossing it lands exactly on it. The step must point towards the target, or the
    // ramp never ends.
    const float next = value + step;
    if ((next - target) * (value - target) > 0.0f) {
        value = next;
        return false;
    }
    value = target;
    return true;
}

} // namespace

FlangerTC::FlangerTC()
{
    // The member defaults already hold the flanger mode's factors, for example a width of 0.25 *
    // 4.5 = 1.125, and updateMode is not called here. A changed default or table entry must be
    // matched in the other place.
    setSampleRate(c_fStartRate);
}

int32_t FlangerTC::delayFramesFor(float sampleRate)
{
    if (!(sampleRate > 0.0f))
        return 0;
    return QZ::GP::roundHalfEvenToInt32(static_cast<double>(sampleRate * c_fMaxDelaySeconds)) + 10;
}

void FlangerTC::setDelayStorage(float* storage, int32_t frames)
{
    m_pStorage = storage;
    m_iStorageFrames = storage != nullptr ? frames : 0;
    const int32_t wanted = delayFramesFor(m_fSampleRate);
    // Storage shorter than wanted gives a shorter line. The pointer and full size are kept so that
    // setSampleRate can attach the line again at another length.
    m_aLine.attach(m_pStorage, wanted < m_iStorageFrames ? wanted : m_iStorageFrames);
    m_aLine.clear();
}

void FlangerTC::setSampleRate(float sampleRate)
{
    m_fSampleRate = sampleRate > 0.0f ? sampleRate : 0.0f;
    m_fInverseRate = m_fSampleRate > 0.0f ? 1.0f / m_fSampleRate : 0.0f;
    m_fMaxDelaySamples = m_fSampleRate * c_fMaxDelaySeconds;
    // The rate fields come first because the calls below read them. Pending settings are taken
    // before reset, which starts the smoothers from the width then in force.
    setDelayStorage(m_pStorage, m_iStorageFrames);
    applySettings(Handover::take(m_uPending));
    updateFilters();
    updateLFORate();
    reset();
}

void FlangerTC::reset()
{
    m_fDryLow = m_fDryPrev = 0.0f;
    m_fDelayHighPass = m_fFeedbackHighPass = 0.0f;
    m_aLine.clear();
    m_fSmoother1 = m_fSmoother2 = (m_fDirection + c_fFlangerLfoOffset) * m_fModulationWidth;
}

void FlangerTC::setActive(bool active)
{
    // No pending bit is raised, since only getLFOLamp reads this flag; the audio path does not
    // depend on it.
    Handover::put(m_aSettings.uActive, active ? 1u : 0u);
}

template <class T>
void FlangerTC::setInput(T& field, T value, uint32_t bits)
{
    Handover::set(field, value, m_uPending, bits);
}

void FlangerTC::setMode(eMode mode) { setInput(m_aSettings.iMode, static_cast<int32_t>(mode), eModeChanged); }
void FlangerTC::setLFORate(float hz) { setInput(m_aSettings.fRate, hz, eRateChanged); }
// Sync shares the rate's bit because one branch of applySettings reads both again.
void FlangerTC::setSync(bool on) { setInput(m_aSettings.uSync, on ? 1u : 0u, eRateChanged); }
void FlangerTC::setIntensity(float x) { setInput(m_aSettings.fIntensity, x, eIntensityChanged); }
void FlangerTC::setWidth(float x) { setInput(m_aSettings.fWidth, x, eWidthChanged); }
void FlangerTC::setStereo(bool on) { setInput(m_aSettings.uStereo, on ? 1u : 0u, eStereoChanged); }

void FlangerTC::applySettings(uint32_t bits)
{
    if (bits & eModeChanged) {
        const int32_t mode = Handover::get(m_aSettings.iMode);
        // The comparison is with the requested mode, not the one in effect, so a new request
        // during a fade simply replaces the old one and fades out from the present level. Numbers
        // outside the three modes are ignored.
        if (mode >= eChorus && mode <= eFlanger && mode != m_eRequestedMode) {
            m_eRequestedMode = static_cast<eMode>(mode);
            m_fFadeTarget = 0.0f;
            m_fFadeStep = -c_fFlangerRampStep;
            m_iRamps |= eFadeRunning;
        }
    }
    if (bits & eRateChanged) {
        const float hz = Handover::get(m_aSettings.fRate);
        m_fRate = std::fmin(std::fmax(hz, 0.01f), 10.0f);
        // The note value follows the unclamped rate.
        const float note = static_cast<float>(69.0 + 17.31234049066756 * std::log(hz / 440.0));
        // The factor 17.3123 is 12 / ln 2, so note is 69 + 12 * log2(hz / 440); 1 Hz lands near
        // -36.4.
        m_fNoteRate = NoteSync::syncedRate(note).fCyclesPerBeat;
        m_bSync = Handover::get(m_aSettings.uSync) != 0;
        updateLFORate();
    }
    if (bits & eIntensityChanged) {
        m_fIntensityTarget = flangerClampUnit(Handover::get(m_aSettings.fIntensity));
        m_fIntensityStep = m_fIntensityTarget > m_fIntensity ? c_fFlangerRampStep : -c_fFlangerRampStep;
        m_iRamps |= eIntensityRamp;
    }
    if (bits & eWidthChanged) {
        const float w = flangerClampUnit(Handover::get(m_aSettings.fWidth));
        // The width has no ramp of its own: a jump only moves the LFO target, and the two
        // smoothers round it off.
        m_fWidthSquared = w * w;
        updateWidth();
    }
    if (bits & eStereoChanged) {
        m_fStereoTarget = Handover::get(m_aSettings.uStereo) != 0 ? 2.0f : 0.0f;
        m_fStereoStep = m_fStereoTarget > m_fStereo ? c_fFlangerRampStep : -c_fFlangerRampStep;
        m_iRamps |= eStereoRamp;
    }
}

void FlangerTC::updateFilters()
{
    const float t = m_fInverseRate;
    // 8 kHz input low-pass, bilinear: y = b (x + x1) + a y1, DC gain 0.54.
    const float k = 25132.742f * t;
    // The ratio 13571.682 / 25132.742 is 0.54, the gain at DC. At 44.1 kHz k is about 0.570, b
    // 0.196 and a 0.274, and 2b / (1 - a) gives 0.54 again.
    m_fDryB = 13571.682f * t / (1.0f + k);
    m_fDryA = (1.0f - k) / (1.0f + k);
    m_fDelayHighPassCoeff = 2965.6636f * t;    // 2 pi 472 Hz
    m_fFeedbackHighPassCoeff = 885.92914f * t; // 2 pi 141 Hz
}

void FlangerTC::updateIntensity()
{
    // All three gains return to their resting values before the mode's own gain is overwritten, so
    // nothing is left over from the previous mode. Intensity drives A in chorus, B in pitch
    // modulation and C in flanger mode.
    m_fGainA = 1.0f;
    m_fGainB = 1.0f;
    m_fGainC = 0.04f;
    m_fIntensityFactor = c_fFlangerIntensityFactor[m_eMode];
    float* gains[3] = {&m_fGainA, &m_fGainB, &m_fGainC};
    *gains[m_eMode] = m_fIntensity * m_fIntensityFactor;
    m_fNormaliser = 1.0f / (m_fGainC * m_fGainB + 1.0f);
}

void FlangerTC::updateWidth()
{
    m_fModulationWidth = m_fWidthSquared * c_fFlangerWidthFactor[m_eMode];
}

void FlangerTC::updateLFORate()
{
    m_fEffectiveRate = m_bSync ? m_fTempo * m_fNoteRate : m_fRate;
    // Above the cap the smoothers get no faster while the square wave still does, so the sweep
    // becomes shallower at high rates.
    m_fLfoCoeff = 6.2831855f * m_fInverseRate * std::fmin(m_fEffectiveRate, c_fFlangerSmootherCap[m_eMode]);
}

void FlangerTC::updateMode()
{
    // This must come first: the table reads and the three updates below all index by m_eMode.
    m_eMode = m_eRequestedMode;
    m_fDelayScale = c_fFlangerDelayScale[m_eMode];
    m_fInputGain = c_fFlangerInputGain[m_eMode];
    updateIntensity();
    updateLFORate();
    updateWidth();
}

void FlangerTC::onBPMChanged(double bpm)
{
    // The tempo call stands first so that it also runs while sync is off; switching sync on later
    // uses m_fTempo.
    if (Lfo::beatsPerSecond(bpm, m_fTempo) && m_bSync)
        updateLFORate();
}

void FlangerTC::onPositionChanged(double beats, bool playing)
{
    if (!m_bSync || !playing)
        return;
    const float v = static_cast<float>(static_cast<double>(m_fNoteRate) * beats) + 100.0f;
    if (!std::isfinite(v))
        return;
    m_fDirection = 1.0f;
    // With 0.25 cycles per beat, beat 3 gives v = 100.75: the fraction 0.75 is in the second half,
    // so the phase becomes 0.25 and the direction -1.
    m_fPhase = v - std::floor(v);
    if (m_fPhase > 0.5f) {
        m_fPhase -= 0.5f;
        m_fDirection = -1.0f;
    }
}

void FlangerTC::runRamps()
{
    if (m_iRamps & eIntensityRamp) {
        if (flangerRampStep(m_fIntensity, m_fIntensityStep, m_fIntensityTarget))
            m_iRamps &= ~eIntensityRamp;
        float* gains[3] = {&m_fGainA, &m_fGainB, &m_fGainC};
        *gains[m_eMode] = m_fIntensity * m_fIntensityFactor;
        m_fNormaliser = 1.0f / (m_fGainC * m_fGainB + 1.0f);
    }
    if ((m_iRamps & eStereoRamp) && flangerRampStep(m_fStereo, m_fStereoStep, m_fStereoTarget))
        m_iRamps &= ~eStereoRamp;
    if (m_iRamps & eFadeRunning) {
        if (flangerRampStep(m_fFade, m_fFadeStep, m_fFadeTarget)) {
            if (m_fFadeStep >= 0.0f) {
                m_iRamps &= ~eFadeRunning; // faded in
            } else {
                // Silent: the requested mode takes over and fades in.
                m_fFadeStep = c_fFlangerRampStep;
                // eFadeRunning stays set, so the next frame starts the fade-in.
                m_fFadeTarget = 1.0f;
                updateMode();
            }
        }
    }
}

inline void FlangerTC::advanceLfo()
{
    m_fPhase += m_fEffectiveRate * m_fInverseRate;
    if (m_fPhase > 0.5f) {
        m_fPhase -= 0.5f;
        if (m_fPhase > 0.5f) {
            // More than a half cycle in one frame: whole half cycles at once,
            // each flipping the direction.
            const float halves = std::isfinite(m_fPhase) ? std::floor(m_fPhase * 2.0f) : 0.0f;
            // A phase of 1.3 is 0.8 here: one more half cycle is removed, leaving 0.3, and its
            // flip plus the one below restore the direction, as two half cycles should.
            m_fPhase = std::isfinite(m_fPhase) ? m_fPhase - 0.5f * halves : 0.0f;
            if (std::fmod(halves, 2.0f) != 0.0f)
                m_fDirection = -m_fDirection;
        }
        m_fDirection = -m_fDirection;
    }
    const float target = (m_fDirection + c_fFlangerLfoOffset) * m_fModulationWidth;
    m_fSmoother1 += (target - m_fSmoother1) * m_fLfoCoeff;
    m_fSmoother2 += (m_fSmoother1 - m_fSmoother2) * m_fLfoCoeff;
}

void FlangerTC::processStereo(float* frame)
{
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    if (m_iRamps != 0)
        runRamps();
    advanceLfo();

    const float e = m_fFade;
    const float s = (Sanitize::sample(frame[0]) + Sanitize::sample(frame[1])) * m_fInputGain;
    // The fade scales the input as well as the output, so the line is fed next to nothing around a
    // mode switch.
    const float x = s * e + c_fFlangerFloor;
    m_fDryLow = m_fDryB * (x + m_fDryPrev) + m_fDryA * m_fDryLow;
    m_fDryPrev = x;
    const float forward = m_fDryLow * m_fGainA;
    const float dry = x - forward * m_fGainB;

    // The read delay, within the line: at most 50 ms, at least one frame.
    float d = (m_fSmoother2 + 1.0f) * m_fDelayScale * m_fSampleRate;
    // Written this way round, a NaN delay fails the comparison and becomes the maximum.
    d = d < m_fMaxDelaySamples ? d : m_fMaxDelaySamples;
    d = d > 1.0f ? d : 1.0f;
    m_fDelaySamples = d;
    // Read before the write: position d counts from the slot about to be written.
    const float wet = m_aLine.readLagrange(d - 1.0f);
    const float v = (wet + dry) * m_fNormaliser;

    // Both high-passes subtract a low-pass state from their input and then move that state by the
    // remainder, so the state must be updated after the difference is taken.
    const float fed = v * m_fGainC - m_fFeedbackHighPass;
    m_fFeedbackHighPass += fed * m_fFeedbackHighPassCoeff;
    const float t = forward + fed - m_fDelayHighPass;
    m_fDelayHighPass += t * m_fDelayHighPassCoeff;
    m_aLine.push(t * c_fFlangerWriteGain);

    const float through = (1.0f - e * e) * x;
    frame[0] = e * v + through;
    // At e = 1 the through part vanishes. With m_fStereo at 2 the right side is 2 * dry - v, which
    // for a normaliser of 1 is dry - wet against dry + wet on the left.
    frame[1] = through + e * (v + (dry - v) * m_fStereo);
    Handover::put(m_fLamp, Lfo::lamp(m_fDirection > 0.0f, m_fEffectiveRate));
}

float FlangerTC::getLFOLamp() const
{
    // Without the flag the last published level would stay lit after processing stops.
    return Handover::get(m_aSettings.uActive) != 0 ? Handover::get(m_fLamp) : 0.0f;
}

} // namespace QZ::DSP
