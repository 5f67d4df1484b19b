#include "dsp/src/FourPoleFilter_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

namespace QZ::DSP {

namespace {

// The input is raised by 3.162 (+10 dB) to drive the saturator; every output
// weight carries 0.316 to take it back (3.162 x 0.316 = 0.999192).
constexpr float kProInputGain = 3.162f;
constexpr float kProOutputScale = 0.316f;
// The saturator sat(v) = v (0.13335 - 0.01666875 |v|) on v clamped to +-4,
// where its slope reaches 0: lanes 2 and 3 (section B) take no feedback.
constexpr float kProClamp = 4.0f;
constexpr float kProSatBase = 0.13335f;
constexpr float kProSatSlope = -0.01666875f;
// Added to section A's low-pass state every sample: keeps the loop off denormals.
constexpr float kProOffset = 1e-7f;

// Cutoff note 31.35 + 91.7263x: 50 Hz at x = 0, 10 kHz at x = 1 (50 * 200^x).
float proCutoffHz(float x)
{
    return ExpTable::getFreqFromPitch(31.35f + 91.7263f * x);
}

// The correction of the feedback amount over the cutoff angle, in double.
double proFeedbackPolynomial(double w)
{
    return ((-0.05904548667827 * w + 0.14204804810454) * w - 0.11267675854269) * w + 0.01839338149708;
}

// Lane L of v in all four lanes.
template <int L>
Vec4 proSplat(Vec4 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(L, L, L, L));
}

} // namespace

float FourPoleFilter::resonanceOf(float x)
{
    if (x < 0.3f)
        return 2.0f * x;
    if (x < 0.75f)
        return 0.625f * x + 0.4125f;
    return 0.3f * x + 0.64f;
}

bool FourPoleFilter::init()
{
    m_fCoupling = -2.0f;
    for (float& d : m_fDamping)
        d = -2.0f;
    m_fFeedback = 0.0f;
    m_aRamp.clear();
    m_vBand1 = m_vBand2 = m_vLow1 = m_vLow2 = Vec4::zero();
    Handover::take(m_uPending);
    return EffectBase::init();
}

// Staged: the next tick fades the output in from silence over one ramp; the
// filter states carry on.
void FourPoleFilter::resume()
{
    Handover::post(m_uPending, ePendingResume);
    EffectBase::resume();
}

void FourPoleFilter::updateRateDependantValues()
{
    m_aRate.post(m_fSampleRate, m_iControlPeriod, m_uPending, ePendingRate | ePendingSettings);
}

void FourPoleFilter::setInput(float& field, float x)
{
    Handover::set(field, x, m_uPending, ePendingSettings);
}

void FourPoleFilter::setParamCutOff(float x) { setInput(m_aInputs.fCutoff, x); }
void FourPoleFilter::setParamResonance(float x) { setInput(m_aInputs.fResonance, x); }
void FourPoleFilter::setParamCrossFadeLBH(float m) { setInput(m_aInputs.fMode, m); }
void FourPoleFilter::setParamCrossFade24(float s) { setInput(m_aInputs.fSlope, s); }

// Integrator coefficients capped by limits that grow with the feedback. A
// limit above the coefficient in use lets the matching damping follow at
// once; otherwise it waits for the end of the ramp (settleDamping).
void FourPoleFilter::applyCoefficients()
{
    const float w = proCutoffHz(Handover::get(m_aInputs.fCutoff)) * m_fOmegaFactor;
    const float r = resonanceOf(Handover::get(m_aInputs.fResonance));
    const float w2 = w * w;
    const float k = static_cast<float>(1.0 + static_cast<double>(w2) * proFeedbackPolynomial(w)) * r;
    m_fFeedback = k;

    const float limitA = (k + 1.3075f) * k * 0.293f + 0.7352f;
    if (limitA > m_aRamp.currentLane(eFA))
        m_fDamping[0] = m_fDamping[1] = 2.0f * k - 2.0f;
    const float d = StateVariable::tunedCoeff(w);
    m_aRamp.setTargetOnly(eFA, limitA < d ? limitA : d);

    const float limitB = (0.8f * k + 1.3075f) * k * 0.2344f + 0.7352f;
    if (limitB > m_aRamp.currentLane(eFBCD)) {
        m_fDamping[2] = m_fDamping[3] = 1.6f * k - 2.0f;
        m_fCoupling = 1.6f * k - 2.0f;
    }
    m_aRamp.setTargetOnly(eFBCD, d < limitB ? d : limitB);
}

// Output weights of mode m and slope s; the band-pass enters negated.
void FourPoleFilter::applyWeights()
{
    const float m = Handover::get(m_aInputs.fMode);
    const float s = Handover::get(m_aInputs.fSlope);
    float lp2 = 0.0f, lp4 = 0.0f, bp2, bp4, hp2 = 0.0f, hp4 = 0.0f;
    if (m < 0.5f) {
        lp2 = (1.0f - 2.0f * m) * (1.0f - s) * kProOutputScale;
        lp4 = (1.0f - 2.0f * m) * s * kProOutputScale;
        bp2 = -0.632f * m * (1.0f - s);
        bp4 = -0.632f * m * s;
    } else {
        bp2 = (2.0f * m - 2.0f) * (1.0f - s) * kProOutputScale;
        bp4 = (2.0f * m - 2.0f) * s * kProOutputScale;
        hp2 = (2.0f * m - 1.0f) * (1.0f - s) * kProOutputScale;
        hp4 = (2.0f * m - 1.0f) * s * kProOutputScale;
    }
    m_aRamp.setTargetOnly(eLP2, lp2);
    m_aRamp.setTargetOnly(eLP4, lp4);
    m_aRamp.setTargetOnly(eBP2, bp2);
    m_aRamp.setTargetOnly(eBP4, bp4);
    m_aRamp.setTargetOnly(eHP2, hp2);
    m_aRamp.setTargetOnly(eHP4, hp4);
}

void FourPoleFilter::settleDamping()
{
    m_fDamping[0] = m_fDamping[1] = 2.0f * m_fFeedback - 2.0f;
    m_fDamping[2] = m_fDamping[3] = 1.6f * m_fFeedback - 2.0f;
}

void FourPoleFilter::onControlRate()
{
    const uint32_t pending = Handover::take(m_uPending);
    if ((pending & ePendingRate) != 0 && m_aRate.isValid()) {
        m_aRamp.setDuration(0.02, m_aRate.sampleRate(), m_aRate.controlPeriod());
        m_fOmegaFactor = OnePole::c_fTwoPi / m_aRate.sampleRate();
    }
    if ((pending & ePendingResume) != 0) {
        m_aRamp.setCurrent(0.0f);
        m_aRamp.requestStart();
    }
    if ((pending & ePendingSettings) != 0) {
        applyCoefficients();
        applyWeights();
        m_aRamp.requestStart();
    }
    const RampClock::eEvent event = m_aRamp.tick();
    if (event == RampClock::eLanded || event == RampClock::eEnded)
        settleDamping();
}

inline void FourPoleFilter::step(float inL, float inR, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 coeffs = m_aRamp.current(0);  // fA, fBCD, wLP2, wLP4
    const Vec4 weights = m_aRamp.current(1); // wBP2, wBP4, wHP2, wHP4
    const Vec4 f = _mm_shuffle_ps(coeffs, coeffs, _MM_SHUFFLE(1, 1, 0, 0));
    const Vec4 damping = Vec4::load(m_fDamping);
    const Vec4 coupling(m_fCoupling);

    // Section A's input: the raised signal plus the saturated low-pass of B
    // from the previous frame (lanes 2 and 3 stay 0).
    const Vec4 x(kProInputGain * Sanitize::sample(inL), kProInputGain * Sanitize::sample(inR), 0.0f, 0.0f);
    const Vec4 lowB = _mm_movehl_ps(Vec4::zero(), m_vLow1);
    const Vec4 v = Vec4::clamp(lowB, Vec4(-kProClamp), Vec4(kProClamp));
    const Vec4 sat = v * (Vec4(kProSatBase) + Vec4(kProSatSlope) * Vec4::abs(v));
    const Vec4 a = x + sat;
    // hpA in lanes 0 and 1, then B's input -D hpA beside it: hpB.
    const Vec4 hpA = (a - m_vLow1) + damping * m_vBand1;
    const Vec4 drive = _mm_movelh_ps(a, -(coupling * hpA));
    const Vec4 hp = (drive - m_vLow1) + damping * m_vBand1;
    m_vBand1 += f * hp;
    m_vLow1 += f * m_vBand1 + Vec4(kProOffset, kProOffset, 0.0f, 0.0f);
    // C follows A's low-pass, D A's band-pass, both of this frame.
    const Vec4 fBCD = proSplat<1>(coeffs);
    const Vec4 fromA = _mm_movelh_ps(m_vLow1, m_vBand1);
    const Vec4 hp2 = coupling * (m_vBand2 - fromA) - m_vLow2;
    StateVariable::integrate(hp2, m_vBand2, m_vLow2, fBCD);

    // wBP2 bA + wBP4 bD + wLP2 lA + wLP4 lC + wHP2 hpA + wHP4 hpB, per channel.
    const Vec4 bandD = _mm_movehl_ps(m_vBand2, m_vBand2);
    const Vec4 hpB = _mm_movehl_ps(hp, hp);
    const Vec4 y = ((((proSplat<0>(weights) * m_vBand1 + proSplat<1>(weights) * bandD) + proSplat<2>(coeffs) * m_vLow1) +
                     proSplat<3>(coeffs) * m_vLow2) +
                    proSplat<2>(weights) * hp) +
                   proSplat<3>(weights) * hpB;
    outL = y.first();
    outR = _mm_cvtss_f32(_mm_shuffle_ps(y, y, _MM_SHUFFLE(1, 1, 1, 1)));
}

void FourPoleFilter::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    StereoLoop::run(in, out, frames, m_fOmegaFactor > 0.0f, step);
}

void FourPoleFilter::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

} // namespace QZ::DSP
