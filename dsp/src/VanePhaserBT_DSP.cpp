/*
 * Runs a stereo swept all-pass chain with regeneration. Setters write m_aSettings and mark change
 * bits; onControlRate, resume and updateRateDependantValues take those bits and turn them into
 * ramp targets, an LFO increment and a target for section count and feedback. In the control tick
 * a new count or feedback waits for the wet lane to fade out; swapStructure then rebuilds section
 * and pre-filter coefficients and clears the filter states. processBuffer reads the results sample
 * by sample, so init and updateRateDependantValues must have run before it.
 */
#include "dsp/src/VanePhaserBT_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/Lfo_DSP.h"
#include "dsp/src/NoteSync_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StandardTexts_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double c_dPhaserPi = 3.141592653589793;

// Sweep bases (Hz) of the low and high corner, with the colour loop off and on.
constexpr float c_fPhaserLowBase = 307.0f;
constexpr float c_fPhaserHighBase = 8500.0f;
constexpr float c_fPhaserColourLowBase = 93.0f;
constexpr float c_fPhaserColourHighBase = 2960.0f;

// The parameter ramps take about 10 ms.
constexpr double c_dPhaserRampSeconds = 0.010000001;

// Corners closer than 0.1 % of the centre give no sweep.
constexpr float c_fPhaserFlatSweep = 0.001f;

// Free rate note of a normalised Rate value: 0.01 x 1000^x Hz as a note.
float phaserRateNote(float x)
{
    const float f = static_cast<float>(0.01 * std::pow(1000.0, static_cast<double>(x)));
    // 17.312 is 12 / ln 2 and 0.0022727 is 1/440, so 440 Hz is note 69. For x = 0.5 the rate is
    // 0.316 Hz, which becomes note -56.3; negative notes are normal here.
    return 69.0f + 17.31234049066756f * std::log(f * 0.0022727272f);
}

// 5^(2x - 1): the corner factors of the two sweep settings, 0.2 .. 5.
float phaserCornerFactor(float x)
{
    return std::pow(5.0f, 2.0f * x - 1.0f);
}

float phaserClampFeedback(float fb)
{
    // NaN has to be caught first: fmax would drop it and return the lower bound, turning a bad
    // input into full negative feedback.
    if (!(fb == fb))
        return 0.0f;
    return std::fmin(std::fmax(fb, -VanePhaserBT::c_fMaxFeedback), VanePhaserBT::c_fMaxFeedback);
}

// Bilinear transform (s = B (1 - 1/z) / (1 + 1/z)) of
// (n2 s^2 + n1 s + n0) / (s^2 + alpha s + beta), as single-precision
// coefficients with the denominator negated.
struct tPhaserSection {
    float b0, b1, b2, na1, na2;
};

// At z = 1 the transform gives s = 0, so the DC gain of a section is n0 / beta, a quick check
// after any change. Both callers pass positive alpha and beta, which keeps den above zero.
tPhaserSection phaserBilinear(double n2, double n1, double n0, double alpha, double beta, double B)
{
    const double B2 = B * B;
    const double den = B2 + alpha * B + beta;
    return {static_cast<float>((n2 * B2 + n1 * B + n0) / den), static_cast<float>(2.0 * (n0 - n2 * B2) / den),
            static_cast<float>((n2 * B2 - n1 * B + n0) / den), static_cast<float>(-2.0 * (beta - B2) / den),
            static_cast<float>(-(B2 - alpha * B + beta) / den)};
}

} // namespace

VanePhaserBT::VanePhaserBT()
{
    // The filter states and section arrays have no initialisers in the class, so they are zeroed
    // here. Usable section coefficients come later, from updateBaseCoefficients.
    clearStates();
    for (int i = 0; i < c_iMaxSections; ++i)
        m_dA[i] = m_dB[i] = m_dC[i] = 0.0;
}

bool VanePhaserBT::init()
{
    // The settings and pending bits are overwritten directly rather than through Handover, so init
    // must not overlap with setters or processing.
    m_aSettings = tSettings();
    m_uPending = 0;
    m_aRamp.clear();
    m_aRamp.setCurrentLane(eCentre, 440.0f);
    m_aRamp.setCurrentLane(eWet, 0.5f);
    m_aRamp.setTargetOnly(eCentre, 440.0f);
    m_aRamp.setTargetOnly(eWet, 0.5f);
    m_iSections = m_iSectionsTarget = 2;
    m_fFeedback = m_fFeedbackTarget = 0.0f;
    m_fWetMidpoint = 0.5f;
    m_fDryWet = 0.5f;
    m_fColourOn = 0.0f;
    m_fLowBase = c_fPhaserColourLowBase;
    m_fHighBase = c_fPhaserColourHighBase;
    m_bStructurePending = false;
    m_aSync.m_bGlide = true;
    m_vPreGain = Vec4(1.0f, 1.0f, 0.0f, 0.0f);
    m_vPreB0 = m_vPreB1 = m_vPreB2 = m_vPreNA1 = m_vPreNA2 = Vec4::zero();
    clearStates();
    initPolynomials();
    return EffectBase::init();
}

void VanePhaserBT::initPolynomials()
{
    // Shape: W(t) = 1 - 2 (P2(lt)^2 - P2(-l)^2) / (P2(l)^2 - P2(-l)^2) with
    // P2(y) = 1 + y/2 + y^2/8 (e^(y/2) to second order) and l = ln 0.7:
    // an exponentially curved ramp from +1 to -1.
    // Sweep: E(v) = K P(kv)^4 + (1/32 - K P(-k)^4) with
    // P(y) = 1 + y/4 + y^2/32 + y^3/384 (e^(y/4) to third order), k = ln 32
    // and K chosen so that E(-1) = 1/32 and E(1) = 32: E(v) ~ 32^v.
    const float lambda = std::log(0.7f);
    const float kappa = std::log(32.0f);
    const auto p2 = [](float y) { return 1.0f + y * 0.5f + y * y * 0.125f; };
    const auto p3 = [](float y) { return 1.0f + y * 0.25f + y * y * 0.03125f + y * y * y * (1.0f / 384.0f); };
    const float shapeLow = p2(-lambda) * p2(-lambda);
    const float shapeHigh = p2(lambda) * p2(lambda);
    // shapeLow is about 1.426 and shapeHigh about 0.702, so the scale is negative, about -2.76. At
    // t = -1 the square equals the offset and W is 1; at t = 1 W is -1; at t = 0 it is already
    // -0.18, which is the curvature of the ramp.
    m_fShapeOffset = shapeLow;
    m_fShapeScale = 2.0f / (shapeHigh - shapeLow);
    const float expLow = std::pow(p3(-kappa), 4.0f);
    const float expHigh = std::pow(p3(kappa), 4.0f);
    // 31.96875 is 32 - 1/32. Pinning both ends leaves a small error in the middle: E(0) is about
    // 1.053 instead of 1.
    m_fExpScale = 31.96875f / (expHigh - expLow);
    m_fExpOffset = 1.0f / 32.0f - m_fExpScale * expLow;
    m_vPolyLaneScale = Vec4(lambda, lambda, kappa, kappa);
    m_vPolyC1 = Vec4(0.5f, 0.5f, 0.25f, 0.25f);
    m_vPolyC2 = Vec4(0.125f, 0.125f, 0.03125f, 0.03125f);
    m_vPolyC3 = Vec4(0.0f, 0.0f, 1.0f / 384.0f, 1.0f / 384.0f);
}

void VanePhaserBT::resume()
{
    // Pending settings are taken before the swap so that the newest feedback and section count
    // become active at once, without waiting for a fade.
    applySettings(Handover::take(m_uPending));
    swapStructure();
    EffectBase::resume();
}

void VanePhaserBT::updateRateDependantValues()
{
    // A negative or NaN rate becomes 0, which processBuffer answers with silence.
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    m_aRamp.setDuration(c_dPhaserRampSeconds, rate, m_iControlPeriod);
    if (rate != m_aSync.m_fSampleRate)
        m_aSync.setSampleRate(rate);
    // Uses the sample period held by m_aSync, so it has to follow setSampleRate.
    m_fPiOverRate = static_cast<float>(c_dPhaserPi) * m_aSync.m_fSamplePeriod;
    applySettings(Handover::take(m_uPending) | eRateChanged);
    // The pre-filter coefficients depend on the sample rate, so they are rebuilt even when neither
    // feedback nor section count changed.
    swapStructure();
}

template <class T>
void VanePhaserBT::setInput(T& field, T value, uint32_t bits)
{
    Handover::set(field, value, m_uPending, bits);
}

// Settings that feed one calculation share a bit: rate and sync both determine the phase
// increment, while colour, strength and invert together determine the feedback.
void VanePhaserBT::setParamRate(float x) { setInput(m_aSettings.fRate, x, eRateChanged); }
void VanePhaserBT::setParamSync(bool on) { setInput(m_aSettings.uSync, on ? 1u : 0u, eRateChanged); }
void VanePhaserBT::setParamNotches(unsigned n) { setInput(m_aSettings.uNotches, static_cast<uint32_t>(n), eNotchesChanged); }
void VanePhaserBT::setParamLFORotate(float x) { setInput(m_aSettings.fRotate, x, eRotateChanged); }
void VanePhaserBT::setParamFreq1(float x) { setInput(m_aSettings.fFreq1, x, eRangeChanged); }
void VanePhaserBT::setParamFreq2(float x) { setInput(m_aSettings.fFreq2, x, eRangeChanged); }
void VanePhaserBT::setParamColor(int on) { setInput(m_aSettings.uColour, on > 0 ? 1u : 0u, eColourChanged); }
void VanePhaserBT::setParamColorStrength(float s) { setInput(m_aSettings.fStrength, s, eColourChanged); }
void VanePhaserBT::setParamInvert(int on) { setInput(m_aSettings.uInvert, on > 0 ? 1u : 0u, eColourChanged); }
void VanePhaserBT::setParamDryWet(float x) { setInput(m_aSettings.fDryWet, x, eDryWetChanged); }

void VanePhaserBT::setFeedback(float fb)
{
    const float clamped = phaserClampFeedback(fb);
    // Strength and sign are stored without a change bit; the last call passes it, once both are in
    // place. For example -0.5 stores strength 0.5, invert 1 and colour 1. A value of 0 also moves
    // the sweep to the bases used with colour off.
    Handover::put(m_aSettings.fStrength, std::fabs(clamped));
    Handover::put(m_aSettings.uInvert, clamped < 0.0f ? 1u : 0u);
    setInput(m_aSettings.uColour, clamped != 0.0f ? 1u : 0u, eColourChanged);
}

void VanePhaserBT::applySettings(uint32_t bits)
{
    if (bits & eRateChanged)
        applyRate();
    if (bits & (eColourChanged | eRangeChanged | eNotchesChanged))
        applyColourAndRange(bits);
    // The LFO phase covers two units per cycle and this offset is subtracted on the left and added
    // on the right. For x = 0.75 the lane gets 0.25, so the channels lie 0.5 units apart, or 90
    // degrees.
    if (bits & eRotateChanged)
        m_aRamp.setTarget(eRotate, (2.0f * Handover::get(m_aSettings.fRotate) - 1.0f) * 0.5f);
    if (bits & eDryWetChanged) {
        const float x = Handover::get(m_aSettings.fDryWet);
        m_fDryWet = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; // NaN counts as 0
        // During a pending structure change the wet lane must keep heading for 0. The stored mix
        // is enough, since updateFeedback reads it when fading back in.
        if (!m_bStructurePending)
            m_aRamp.setTarget(eWet, wetFor(m_fDryWet));
    }
}

void VanePhaserBT::applyRate()
{
    const bool synced = Handover::get(m_aSettings.uSync) != 0;
    if (m_aSync.m_bSynced && !synced)
        m_aSync.m_bGliding = false; // a glide ends with sync
    m_aSync.m_bSynced = synced;
    m_aSync.m_bHold = false;
    m_aSync.m_fFreeRate = phaserRateNote(Handover::get(m_aSettings.fRate));
    m_aSync.m_fCyclesPerBeat = NoteSync::syncedRate(m_aSync.m_fFreeRate).fCyclesPerBeat;
    // The factor 2 matches a phase running from -1 to 1: at 1 Hz and 48 kHz the increment is
    // 2/48000 per sample.
    m_aSync.m_fPhaseIncrement =
        synced ? m_aSync.m_fCyclesPerBeat * m_aSync.m_fBeatsPerSecond * m_aSync.m_fSamplePeriod * 2.0f
               : ExpTable::getFreqFromPitch(m_aSync.m_fFreeRate) * m_aSync.m_fSamplePeriod * 2.0f;
}

void VanePhaserBT::applyColourAndRange(uint32_t bits)
{
    const bool colour = Handover::get(m_aSettings.uColour) != 0;
    m_fColourOn = colour ? 1.0f : 0.0f;
    m_fLowBase = colour ? c_fPhaserColourLowBase : c_fPhaserLowBase;
    m_fHighBase = colour ? c_fPhaserColourHighBase : c_fPhaserHighBase;
    // A colour change switches the bases, so the range is recomputed even if neither corner
    // setting moved. A change of notches alone leaves the sweep untouched.
    if (bits & (eColourChanged | eRangeChanged))
        setLFORange(m_fLowBase * phaserCornerFactor(Handover::get(m_aSettings.fFreq1)),
                    m_fHighBase * phaserCornerFactor(Handover::get(m_aSettings.fFreq2)));
    const float sign = Handover::get(m_aSettings.uInvert) != 0 ? -1.0f : 1.0f;
    const uint32_t notches = Handover::get(m_aSettings.uNotches);
    const int sections = notches < 1 ? 1 : (notches > c_iMaxSections ? c_iMaxSections : static_cast<int>(notches));
    // With colour off the factor m_fColourOn makes the feedback 0 whatever the strength.
    applyStructureTarget(phaserClampFeedback(m_fColourOn * sign * Handover::get(m_aSettings.fStrength)), sections);
}

void VanePhaserBT::applyStructureTarget(float feedback, int sections)
{
    // Compares with the targets, not the active values, so repeating a request during a fade does
    // not restart it, and a different request simply replaces the target.
    if (feedback == m_fFeedbackTarget && sections == m_iSectionsTarget)
        return;
    m_fFeedbackTarget = feedback;
    m_iSectionsTarget = sections;
    m_bStructurePending = true;
    m_aRamp.setTarget(eWet, 0.0f); // fade the wet signal out first
}

void VanePhaserBT::setLFORange(float low, float high)
{
    const float centre = std::sqrt(low * high);
    // Depth is the base-32 logarithm of the ratio because the sweep law is 32^v. Corners 93 and
    // 2960 Hz give centre 525 Hz, ratio 5.64 and depth 0.499. If high lies below low the ratio is
    // under 1 and the negative depth inverts the sweep.
    const float ratio = std::fabs(low - high) / centre > c_fPhaserFlatSweep ? std::sqrt(high / low) : 1.0f;
    m_aRamp.setTargetOnly(eCentre, centre);
    m_aRamp.setTargetOnly(eDepth, std::log(ratio) / std::log(32.0f));
    m_aRamp.requestStart();
}

float VanePhaserBT::wetFor(float x) const
{
    const double k = m_fWetMidpoint;
    // Two straight lines through (0, 0), (0.5, k) and (1, 1). With k = 0.87, x = 0.25 gives 0.435
    // and x = 0.75 gives 0.935.
    const double wet = x >= 0.5f ? k + (x - 0.5) * (1.0 - k) * 2.0 : 2.0 * x * k;
    return static_cast<float>(wet);
}

void VanePhaserBT::onControlRate()
{
    if (const uint32_t bits = Handover::take(m_uPending))
        applySettings(bits);
    const RampClock::eEvent event = m_aRamp.tick();
    if ((event == RampClock::eLanded || event == RampClock::eEnded) && m_bStructurePending)
        swapStructure();
}

void VanePhaserBT::swapStructure()
{
    // Both values must be active before updateFeedback, because the coefficient code reads them
    // rather than the targets.
    m_fFeedback = m_fFeedbackTarget;
    m_iSections = m_iSectionsTarget;
    m_bStructurePending = false;
    updateFeedback();
}

void VanePhaserBT::updateFeedback()
{
    m_fWetMidpoint = std::fmin(std::fmax(std::fabs(m_fFeedbackTarget) * 0.5f + 0.5f, 0.0f), 1.0f);
    m_aRamp.setTarget(eWet, wetFor(m_fDryWet)); // fade the wet signal back in
    // Also calls updatePreFilters, which sets m_fInputGain, so the gain vector below has to be
    // built afterwards. Clearing the states comes last, so that no old state runs through new
    // coefficients.
    updateBaseCoefficients();
    m_fFeedback = m_fFeedbackTarget;
    m_vPreGain = Vec4(m_fInputGain, m_fInputGain, -m_fFeedback, -m_fFeedback);
    clearStates();
}

void VanePhaserBT::updateBaseCoefficients()
{
    // The N sections together are the closed loop A^(2N) / (1 - fb A^(2N))
    // of 2N first-order all-passes A(s) = (s - 1)/(s + 1): its poles are the
    // 2N-th roots of fb, mapped through A, paired into N second-order
    // sections (s - 1)^2 / (a s^2 - b s + c).
    const int n = m_iSections;
    const double fb = m_fFeedback;
    // The 2N roots share the magnitude |fb|^(1/(2N)), which is below 1. A maps the inside of the
    // unit circle to the left half-plane, so every section is stable.
    const double r = std::pow(std::fabs(fb), static_cast<double>((1.0f / static_cast<float>(n)) * 0.5f));
    const bool negative = fb < 0.0;
    const double w = std::pow(1.0 - fb, 1.0 / n);
    for (int i = 0; i < n; ++i) {
        const double theta = (i + (negative ? 0.5 : 0.0)) * c_dPhaserPi / n;
        const double re = r * std::cos(theta);
        const double im = r * std::sin(theta);
        // For positive or zero fb the first pair is the two real roots +r and -r; all other pairs
        // are complex conjugates.
        const bool real = i == 0 && !negative;
        const double re2 = real ? -re : re;
        const double im2 = real ? im : -im;
        const double A1 = (re * re - 1.0 + im * im) / ((re + 1.0) * (re + 1.0) + im * im);
        const double A2 = (re2 * re2 - 1.0 + im2 * im2) / ((re2 + 1.0) * (re2 + 1.0) + im2 * im2);
        const double D = 1.0 / ((re + 1.0) * (re + 1.0) + im * im);
        // The factors w multiply up to 1 - fb, the leading coefficient of the closed loop's
        // denominator. For N = 1 and fb = 0.25, r is 0.5, A1 is -1/3 and A2 is -3, giving a =
        // 0.75, b = -2.5 and c = 0.75. With fb = 0 each section is a = 1, b = -2, c = 1, a plain
        // all-pass.
        m_dA[i] = w;
        m_dB[i] = (A1 + A2) * w;
        m_dC[i] = (A1 * A2 - (2.0 * im * D) * (2.0 * im2 * D)) * w;
    }
    updatePreFilters();
}

void VanePhaserBT::updatePreFilters()
{
    // Circuit model of the input stage: its component values follow |fb|.
    const double afb = std::fabs(static_cast<double>(m_fFeedback));
    m_fInputGain = static_cast<float>(1.0 - 0.9 * afb) * 1.5f;
    // d reaches 1 at |fb| = 0.7 and the component values stop there, while the input gain keeps
    // falling up to the feedback limit.
    const double d = std::fmin(afb * 1.4285714285714286, 1.0);
    const double r1 = 270000.0 - 243000.0 * d;
    const double l = 5466.37121724624 * d * r1; // 2 pi 870 d R1
    const double m = 1.0 / (300000.0 * r1 + 2e10);
    const double twoPiTwelveMeg = 75398223.68615504;
    const double o = (300000.0 * l + (370000.0 - 243000.0 * d) * twoPiTwelveMeg) * m;
    const double t = twoPiTwelveMeg * l * m;
    const double u = std::sqrt(std::fmax(o * o - 4.0 * t, 0.0));
    // p1 and p2 are the roots of s^2 + o s + t, p1 being the more negative. At fb = 0, l and p2
    // are 0 and p1 is about -276, so the input filter reduces to a high-pass near 44 Hz and the
    // feedback filter to the matching low-pass.
    const double p1 = (-o - u) * 0.5;
    const double p2 = (u - o) * 0.5;
    const double z = (2.0 * p2 * 0.0015915494309189533 + 1.0) * -314.1592653589793;
    const double hundredPi = 314.1592653589793;
    const double alpha = hundredPi - p1;
    const double beta = 2.0 * p1 * -157.07963267948966; // -100 pi p1
    const double B = 2.0 * static_cast<double>(m_aSync.m_fSampleRate);
    const tPhaserSection in = phaserBilinear(1.0, l / r1 - z, -z * (l / r1), alpha, beta, B);
    const tPhaserSection fbk = phaserBilinear(0.0, hundredPi - p1 + z, beta, alpha, beta, B);
    m_vPreB0 = Vec4(in.b0, in.b0, fbk.b0, fbk.b0);
    m_vPreB1 = Vec4(in.b1, in.b1, fbk.b1, fbk.b1);
    m_vPreB2 = Vec4(in.b2, in.b2, fbk.b2, fbk.b2);
    m_vPreNA1 = Vec4(in.na1, in.na1, fbk.na1, fbk.na1);
    m_vPreNA2 = Vec4(in.na2, in.na2, fbk.na2, fbk.na2);
}

void VanePhaserBT::clearStates()
{
    m_vPreS1 = m_vPreS2 = Vec4::zero();
    // The feedback lanes read these outputs on the next sample, so they are filter state too. The
    // oscillator values are left alone and the sweep continues.
    m_fChainOut[0] = m_fChainOut[1] = 0.0f;
    for (int i = 0; i < c_iMaxSections; ++i)
        m_dS0[i][0] = m_dS0[i][1] = m_dS1[i][0] = m_dS1[i][1] = 0.0;
}

void VanePhaserBT::processBuffer(const float* const* in, float** out, int frames)
{
    if (frames < 1)
        return;
    if (!(m_aSync.m_fSampleRate > 0.0f)) {
        for (int i = 0; i < frames; ++i)
            out[0][i] = out[1][i] = 0.0f;
        return;
    }
    alignas(16) float lanes[4];
    alignas(16) float poly[4];
    for (int n = 0; n < frames; ++n) {
        const float inL = Sanitize::sample(in[0][n]);
        const float inR = Sanitize::sample(in[1][n]);
        const float p = m_aSync.advance();
        m_aRamp.advance();
        m_aRamp.current(0).store(lanes);
        // Copied out now because lanes is reused for the pre-filter outputs below.
        const float centre = lanes[eCentre];
        const float depth = lanes[eDepth];
        const float wet = lanes[eWet];
        const float rotate = lanes[eRotate];

        // Oscillator shape of this sample (lanes 0, 1) and sweep from the
        // previous sample's oscillator values (lanes 2, 3) in one pass.
        const float q[2] = {Lfo::wrap(p - rotate), Lfo::wrap(p + rotate)};
        // Maps each half cycle to t from -1 to 1 and flips the sign between halves. W falls from 1
        // to -1 in both, so the signed result goes down and then up without a jump.
        const float sigma[2] = {q[0] >= 0.0f ? -1.0f : 1.0f, q[1] >= 0.0f ? -1.0f : 1.0f};
        const Vec4 y = Vec4(2.0f * q[0] + sigma[0], 2.0f * q[1] + sigma[1], m_fPrevOsc[0], m_fPrevOsc[1]) *
                       m_vPolyLaneScale;
        const Vec4 cubic = Vec4::mulAdd(y, Vec4::mulAdd(y, Vec4::mulAdd(y, m_vPolyC3, m_vPolyC2), m_vPolyC1), Vec4(1.0f));
        const Vec4 squared = cubic * cubic;
        squared.store(poly); // P2^2 in lanes 0, 1; P^2 in lanes 2, 3
        float chainIn[2];
        {
            // Inputs and the previous chain outputs through the pre-filters.
            const Vec4 X(inL, inR, m_fChainOut[0], m_fChainOut[1]);
            const Vec4 Y = Biquad::step(X, m_vPreS1, m_vPreS2, m_vPreB0, m_vPreB1, m_vPreB2, m_vPreNA1, m_vPreNA2) *
                           m_vPreGain;
            Y.store(lanes);
            chainIn[0] = lanes[0] + lanes[2];
            chainIn[1] = lanes[1] + lanes[3];
        }
        for (int c = 0; c < 2; ++c) {
            const float shape = 1.0f - (poly[c] - m_fShapeOffset) * m_fShapeScale;
            // The stored lane holds P^2, and squaring it gives the P^4 of the sweep law. It stems
            // from the previous sample's oscillator value, so m_fPrevOsc is replaced after this
            // line.
            const float sweep = m_fExpScale * poly[2 + c] * poly[2 + c] + m_fExpOffset;
            m_fPrevOsc[c] = depth * shape * sigma[c];
            const float x = centre * sweep * m_fPiOverRate;
            const float x2 = x * x;
            // The series x + x^3/3 + 2x^5/15 stands in for tan(x). Unlike the tangent it stays
            // finite and positive when a corner passes half the sample rate, as 42500 Hz does at
            // 48 kHz.
            const double g = std::fabs(x) * (1.0f + x2 * (1.0f / 3.0f) + x2 * x2 * (2.0f / 15.0f));
            const double g2 = g * g;
            const double gm1 = (g - 1.0) * (g - 1.0);
            float v = chainIn[c];
            for (int k = 0; k < m_iSections; ++k) {
                const double xin = v;
                // With a and c positive, b negative and g not negative, the divisor cannot reach
                // zero.
                const double yout = (gm1 * xin + m_dS0[k][c]) / (m_dC[k] * g2 - m_dB[k] * g + m_dA[k]);
                const double t1 = g2 * (xin - m_dC[k] * yout);
                const double t2 = xin - m_dA[k] * yout;
                // Needs the old m_dS1, so the two state updates must keep this order.
                m_dS0[k][c] = 2.0 * (t1 - t2) + m_dS1[k][c];
                m_dS1[k][c] = t1 + t2 + g * (2.0 * xin - m_dB[k] * yout);
                v = static_cast<float>(yout);
            }
            m_fChainOut[c] = v;
        }
        // The dry part is the sanitised input, not the pre-filtered one, so a wet gain of 0 hides
        // the swap of the chain completely.
        out[0][n] = (1.0f - wet) * inL + wet * m_fChainOut[0];
        out[1][n] = (1.0f - wet) * inR + wet * m_fChainOut[1];
    }
    Handover::put(m_fLamp, m_aSync.lamp());
}

float VanePhaserBT::getLFOLamp() const
{
    return isSuspended() ? 0.0f : Handover::get(m_fLamp);
}

void VanePhaserBT::getRateString(float x, std::string& text) const
{
    // Same law as phaserRateNote, for the x passed in; 2.27e-5 is 0.01 / 440. The sync flag is the
    // stored setting, so the text can change before the next control tick.
    const double note = std::log(std::pow(1000.0, static_cast<double>(x)) * 2.2727272219278594e-5) *
                            17.31234049066756 + 69.0;
    if (Handover::get(m_aSettings.uSync) != 0)
        NoteSync::rateText(NoteSync::syncedRate(static_cast<float>(note)), text);
    else
        formatNumber(text, "%3.2f Hz", ExpTable::getFreqFromPitch(static_cast<float>(note)));
}

unsigned VanePhaserBT::notchesForValue(float x)
{
    const float n = 5.0f * x;
    // The comparisons come before the conversion, so huge values never reach the cast. For example
    // x = 0.39 gives 1.95 and hence 1, and x = 0.5 gives 2.
    return n >= 2.0f ? (n < 5.0f ? static_cast<unsigned>(n) : 5u) : 1u; // NaN gives 1
}

void VanePhaserBT::getNotchesString(float x, std::string& text)
{
    formatNumber(text, "%.0f", static_cast<double>(notchesForValue(x)));
}

void VanePhaserBT::getRotateString(float x, std::string& text)
{
    StandardTexts::degrees(x, text);
}

void VanePhaserBT::sectionCoefficients(int section, double& a, double& b, double& c) const
{
    // The index is not checked and must lie in 0 .. 19; entries from activeSections() upward are
    // zeros or left over from an earlier, longer chain.
    a = m_dA[section];
    b = m_dB[section];
    c = m_dC[section];
}

} // namespace QZ::DSP
