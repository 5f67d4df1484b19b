/*
 * Designs and runs a low and a high shelf as one stereo second-order section. Setters store real
 * values, roots() derives the analog poles and zeros, and both design() and getFilterCurve() start
 * from these, so sound and display share one prototype. design() only sets ramp targets;
 * processBuffer() moves the coefficients and gains towards them sample by sample.
 */
#include "dsp/src/EQ_Shelf_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr uint32_t kShelfChanged = 1; // one design serves every value
constexpr double kShelfPi = 3.14159265358979323846;

} // namespace

bool EQ_Shelf::init()
{
    resetFrame();
    m_aValues.set(eFreq1, lowCorner(0.5f), 0);
    // At gain 1 a shelf's pole and zero coincide, so both shelves start flat.
    m_aValues.set(eGain1, 1.0f, 0);
    m_aValues.set(eFreq2, highCorner(0.5f), 0);
    m_aValues.set(eGain2, 1.0f, 0);
    return EffectBase::init();
}

// n = 27.4868 + 67.7263x: 40 Hz at 0, 2 kHz at 1 (67.7263 semitones = 50 times).
float EQ_Shelf::lowCorner(float x)
{
    return ExpTable::getFreqFromPitch(27.4868f + 67.7263f * x);
}

// n = 55.35 + 67.7263x: 200 Hz at 0, 10 kHz at 1.
float EQ_Shelf::highCorner(float x)
{
    return ExpTable::getFreqFromPitch(55.35f + 67.7263f * x);
}

void EQ_Shelf::setVolume(float x)
{
    setValue(eVolume, levelGain(normalised(x)), kShelfChanged, false);
}

void EQ_Shelf::setGain_1(float x)
{
    setValue(eGain1, levelGain(normalised(x)), kShelfChanged, true);
}

void EQ_Shelf::setGain_2(float x)
{
    setValue(eGain2, levelGain(normalised(x)), kShelfChanged, true);
}

void EQ_Shelf::setFreq_1(float x)
{
    setValue(eFreq1, lowCorner(normalised(x)), kShelfChanged, true);
}

void EQ_Shelf::setFreq_2(float x)
{
    setValue(eFreq2, highCorner(normalised(x)), kShelfChanged, true);
}

void EQ_Shelf::getFrequency1String(float x, std::string& text)
{
    EQTexts::hertz(lowCorner(x), text);
}

void EQ_Shelf::getFrequency2String(float x, std::string& text)
{
    EQTexts::hertz(highCorner(x), text);
}

// For f1 = 100 and g1 = 4 the pole is at -50 and the zero at -200, a ratio of 4 at DC. The high
// shelf swaps the roles, so its zero/pole ratio at DC is 1/g2, which the factor g2 cancels. Gains
// must be above 0.
EQ_Shelf::tRoots EQ_Shelf::roots() const
{
    const double root1 = std::sqrt(static_cast<double>(m_aValues.get(eGain1)));
    const double root2 = std::sqrt(static_cast<double>(m_aValues.get(eGain2)));
    const double f1 = m_aValues.get(eFreq1);
    const double f2 = m_aValues.get(eFreq2);
    return {-f1 / root1, -f2 * root2, -f1 * root1, -f2 / root2};
}

void EQ_Shelf::design(uint32_t)
{
    const tRoots r = roots();
    const double l = m_fSampleRate / kShelfPi;
    double p1, p2, z1, z2, unused;
    // The roots are real, so the imaginary result is discarded. A negative root lands inside the
    // unit circle: -200 Hz at 48 kHz gives 15079 / 15479 = 0.974.
    Biquad::bilinearRoot(l, r.p1, 0.0, p1, unused);
    Biquad::bilinearRoot(l, r.p2, 0.0, p2, unused);
    Biquad::bilinearRoot(l, r.z1, 0.0, z1, unused);
    Biquad::bilinearRoot(l, r.z2, 0.0, z2, unused);
    // The denominator's signs are already turned for adding in the recursion. Ramping these sums
    // and products in a straight line keeps the poles of each intermediate filter inside the unit
    // circle, since the stable region of a second-order section is convex.
    m_aRamp.setTargetOnly(0, static_cast<float>(p1 + p2));
    m_aRamp.setTargetOnly(1, static_cast<float>(-(p1 * p2)));
    m_aRamp.setTargetOnly(2, static_cast<float>(-(z1 + z2)));
    m_aRamp.setTargetOnly(3, static_cast<float>(z1 * z2));

    // K: the section's gain at DC made equal to the prototype's, g2.
    const double k = m_aValues.get(eGain2) * (l - r.z1) * (l - r.z2) / ((l - r.p1) * (l - r.p2));
    const float gain = static_cast<float>(m_aValues.get(eVolume) * k);
    m_aRamp.setTargetOnly(4, gain);
    m_aRamp.setTargetOnly(5, gain);
    m_aRamp.requestStart();
}

void EQ_Shelf::restart()
{
    // Coefficients and gains all begin at 0: the section then passes its input unchanged and the
    // output gain fades in from silence.
    m_aRamp.setCurrent(0.0f);
    m_vState1 = Vec4::zero();
    m_vState2 = Vec4::zero();
    m_aRamp.requestStart();
}

void EQ_Shelf::processBuffer(const float* const* in, float** out, int frames)
{
    Vec4 coefficients = m_aRamp.current(0);
    Vec4 gains = m_aRamp.current(1);
    const Vec4 coefficientStep = m_aRamp.step(0);
    const Vec4 gainStep = m_aRamp.step(1);
    Vec4 s1 = m_vState1;
    Vec4 s2 = m_vState2;
    for (int i = 0; i < frames; ++i) {
        // The steps are added without asking whether a ramp runs, so they must be zero outside one
        // or the coefficients would drift.
        coefficients += coefficientStep;
        gains += gainStep;
        const Vec4 x = Sanitize::lanes(Vec4(in[0][i], in[1][i], 0.0f, 0.0f));
        // stepUnit() takes the feedforward pair first, while the vector stores the feedback pair
        // first, hence lanes 2, 3 before 0, 1.
        const Vec4 w = Biquad::stepUnit(x, s1, s2, Vec4::splat<2>(coefficients), Vec4::splat<3>(coefficients),
                                        Vec4::splat<0>(coefficients), Vec4::splat<1>(coefficients));
        const Vec4 y = w * gains;
        out[0][i] = y.first();
        out[1][i] = Vec4::splat<1>(y).first();
    }
    m_aRamp.setCurrentVector(0, coefficients);
    m_aRamp.setCurrentVector(1, gains);
    m_vState1 = s1;
    m_vState2 = s2;
}

void EQ_Shelf::getFilterCurve(unsigned* out, unsigned width, unsigned height, bool clearDirty)
{
    takeCurveFlag(clearDirty);
    const tRoots r = roots();
    const double k = EQResponse::kTwoPi;
    // Poles come first, then zeros, scaled from hertz to radians per second. The volume stays out
    // of the curve.
    const tAnalogSection section = {{k * r.p1, k * r.p2}, {k * r.z1, k * r.z2}};
    const double g2 = m_aValues.get(eGain2);
    EQResponse::fillCurve(out, width, height, EQResponse::kRowsPerLnAt20dB,
                          [&](double w) { return g2 * std::abs(section.at({0.0, w})); });
}

} // namespace QZ::DSP
