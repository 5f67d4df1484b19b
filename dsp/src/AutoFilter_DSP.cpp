#include "dsp/src/AutoFilter_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// The low cut at MIDI note 11 (about 15.43 Hz) and the detector's smoothing
// at note 119 (about 7902 Hz): exp-table positions 5 x note + 1381.8816.
constexpr float kAutoLowCutIndex = 1436.8815918f;
constexpr float kAutoDetectorIndex = 1976.8815918f;
// Range scale: the control c, squared, is the filter coefficient; 55.6 puts
// the centre at about 55.6 x 10^((12x - 3)/20) x (peak - 0.5)^2 Hz for Up.
constexpr float kAutoRangeFactor = 55.6f;
// The release rate R becomes a per-sample decay with 6.283 / fs x 1/(2 pi).
constexpr float kAutoReleaseFactor = 0.159159631f;

float autoCoeff(float hz, float radPerHz)
{
    const float c = hz * radPerHz;
    return c < 1.0f ? c : 1.0f;
}

} // namespace

float AutoFilter::attackHz(float x)
{
    return ExpTable::getValue((23.532f - 48.0f * x) * 5.0f + 1381.8816f);
}

float AutoFilter::releaseHz(float x)
{
    return ExpTable::getValue((24.0823975f * x + 33.9794006f) * -9.96578407f + 1797.94702f);
}

bool AutoFilter::init()
{
    m_aRamp.clear();
    m_vX = m_vE = m_vS1 = m_vS2 = m_vSmoothing = Vec4::zero();
    m_fRadPerHz = m_fSensitivity = m_fOffset = m_fSlope = m_fIntercept = 0.0f;
    m_fDamping = 1.0f;
    m_fCeiling = m_fReleaseCoeff = m_fAttackCoeff = 0.0f;
    m_aInputs = tInputs();
    Handover::take(m_uPending);
    return EffectBase::init();
}

// Staged: the next tick clears filter and detector and fades the mix in.
void AutoFilter::resume()
{
    Handover::post(m_uPending, ePendingResume);
    EffectBase::resume();
}

void AutoFilter::updateRateDependantValues()
{
    m_aRate.post(m_fSampleRate, m_iControlPeriod, m_uPending, ePendingRate | ePendingSettings);
}

void AutoFilter::setInput(float& field, float x)
{
    Handover::set(field, x, m_uPending, ePendingSettings);
}

void AutoFilter::setParamSens(float x) { setInput(m_aInputs.fSens, x); }
void AutoFilter::setParamBias(float x) { setInput(m_aInputs.fBias, x); }
void AutoFilter::setParamRange(float x) { setInput(m_aInputs.fRange, x); }
void AutoFilter::setParamPeak(float x) { setInput(m_aInputs.fPeak, x); }
void AutoFilter::setParamAttack(float x) { setInput(m_aInputs.fAttack, x); }
void AutoFilter::setParamRelease(float x) { setInput(m_aInputs.fRelease, x); }
void AutoFilter::setParamMode(float x) { setInput(m_aInputs.fMode, x); }
void AutoFilter::setParamWet(float x) { setInput(m_aInputs.fWet, x); }

void AutoFilter::setParamUpDown(bool up)
{
    Handover::set(m_aInputs.uUp, up ? 1u : 0u, m_uPending, ePendingSettings);
}

void AutoFilter::applySettings()
{
    m_fSensitivity = ExpTable::getGainFromDB(21.1f * Handover::get(m_aInputs.fSens) + 17.5f);
    m_fOffset = 5.0f * Handover::get(m_aInputs.fBias);
    // Up: v = d (peak - 0.5); Down: v = d (7.2 - peak).
    const float d = std::sqrt(ExpTable::getGainFromDB(12.0f * Handover::get(m_aInputs.fRange) - 3.0f) *
                              m_fRadPerHz * kAutoRangeFactor);
    const bool up = Handover::get(m_aInputs.uUp) != 0;
    m_fSlope = up ? d : -d;
    m_fIntercept = up ? -0.5f * d : 7.2f * d;
    // Resonance: damping k = 2 - 2b, and the highest stable coefficient for it.
    const float b = 1.0f - ExpTable::getGainFromDB(-15.0f * Handover::get(m_aInputs.fPeak) - 6.0f);
    m_fDamping = 2.0f - 2.0f * b;
    m_fCeiling = (b + 1.3075f) * b * 0.293f + 0.7352f;
    m_fAttackCoeff = autoCoeff(attackHz(Handover::get(m_aInputs.fAttack)), m_fRadPerHz);
    m_fReleaseCoeff = autoCoeff(releaseHz(Handover::get(m_aInputs.fRelease)) * kAutoReleaseFactor, m_fRadPerHz);

    // Mix: dry 1 - wet; the filtered part 1.4191 wet, faded across the modes.
    const float wet = Handover::get(m_aInputs.fWet);
    const float a = kWetGain * wet;
    const float m2 = 2.0f * Handover::get(m_aInputs.fMode);
    m_aRamp.setTargetOnly(0, 1.0f - wet);
    m_aRamp.setTargetOnly(1, m2 > 1.0f ? 0.0f : (1.0f - m2) * a);
    m_aRamp.setTargetOnly(2, m2 > 1.0f ? (2.0f - m2) * a : m2 * a);
    m_aRamp.setTargetOnly(3, m2 > 1.0f ? (m2 - 1.0f) * a : 0.0f);
    m_aRamp.requestStart();
}

void AutoFilter::onControlRate()
{
    const uint32_t pending = Handover::take(m_uPending);
    if ((pending & ePendingRate) != 0 && m_aRate.isValid()) {
        m_aRamp.setDuration(0.02, m_aRate.sampleRate(), m_aRate.controlPeriod());
        m_fRadPerHz = OnePole::c_fTwoPi / m_aRate.sampleRate();
        const float lowCut = autoCoeff(ExpTable::getValue(kAutoLowCutIndex), m_fRadPerHz);
        const float detector = autoCoeff(ExpTable::getValue(kAutoDetectorIndex), m_fRadPerHz);
        m_vSmoothing = Vec4(lowCut, lowCut, detector, detector);
    }
    if ((pending & ePendingResume) != 0) {
        m_vX = m_vE = m_vS1 = m_vS2 = Vec4::zero();
        m_aRamp.setCurrent(0.0f);
        m_aRamp.requestStart();
    }
    if ((pending & (ePendingSettings | ePendingRate)) != 0)
        applySettings();
    m_aRamp.tick();
}

float AutoFilter::filterCoefficient() const
{
    const float c = control();
    return c * c < m_fCeiling ? c * c : m_fCeiling;
}

inline void AutoFilter::step(float inL, float inR, float& outL, float& outR)
{
    m_aRamp.advance();
    // Low cut of the inputs (lanes 0, 1); the detector smooths the low-cut
    // inputs of the sample before (lanes 2, 3).
    m_vX = _mm_movelh_ps(_mm_setr_ps(Sanitize::sample(inL), Sanitize::sample(inR), 0.0f, 0.0f), _mm_movehl_ps(m_vX, m_vX));
    const Vec4 d = m_vX - m_vE;
    m_vE += m_vSmoothing * d;
    // The louder channel's level, scaled and offset, held in [1.53, 5.4].
    const float level = std::fmax(std::fabs(m_vE.lane(2)), std::fabs(m_vE.lane(3)));
    const float y = level * m_fSensitivity + m_fOffset;
    const float clamped = y > kPeakFloor ? (y < kPeakCeiling ? y : kPeakCeiling) : kPeakFloor;
    alignas(16) float s1[4];
    m_vS1.store(s1);
    const float peak = clamped > s1[2] ? clamped : s1[2];
    s1[2] = peak;
    m_vS1 = Vec4::load(s1);
    m_vX = _mm_movelh_ps(m_vX, d); // the low-cut inputs, for the next sample
    // Filters (lanes 0, 1), peak decay (lane 2), control smoothing (lane 3).
    const float c = s1[3];
    const float f = c * c < m_fCeiling ? c * c : m_fCeiling;
    const Vec4 v = _mm_movelh_ps(d, _mm_setr_ps(0.0f, m_fSlope * peak + m_fIntercept, 0.0f, 0.0f));
    const Vec4 coeff(f, f, m_fReleaseCoeff, m_fAttackCoeff);
    const Vec4 k(m_fDamping, m_fDamping, 1.0f, 1.0f);
    const Vec4 lowOnly = _mm_movelh_ps(m_vS2, Vec4::zero());
    const Vec4 h = v - (m_vS1 * k + lowOnly);
    m_vS1 += h * coeff;
    m_vS2 += _mm_movelh_ps(m_vS1 * coeff, Vec4::zero());
    // Dry (the low-cut input) and the three filter outputs.
    const Vec4 g = m_aRamp.current(0);
    alignas(16) float gg[4], dd[4], lp[4], bp[4], hp[4];
    g.store(gg);
    d.store(dd);
    m_vS2.store(lp);
    m_vS1.store(bp);
    h.store(hp);
    outL = ((gg[0] * dd[0] + gg[1] * lp[0]) + gg[2] * bp[0]) + gg[3] * hp[0];
    outR = ((gg[0] * dd[1] + gg[1] * lp[1]) + gg[2] * bp[1]) + gg[3] * hp[1];
}

void AutoFilter::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    StereoLoop::run(in, out, frames, m_fRadPerHz > 0.0f, step);
}

void AutoFilter::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

} // namespace QZ::DSP
