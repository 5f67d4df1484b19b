/*
 * Turns normalised settings into stored real values, designs ramp targets from them and filters
 * stereo audio through two peaking bands in series. Setters go through setValue(), design() writes
 * targets for x, k, gain and volume, and afterTick() keeps m_bRamping and m_aCoefficients in step
 * with the ramp. processBuffer() reads that flag once per block, so a ramp has to start and end
 * between blocks. The display curve is computed separately from the stored values, not from the
 * ramped coefficients.
 */
#include "dsp/src/EQ_Param_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// design() takes the change mask without reading it, so either bit leads to the same full
// recalculation.
constexpr uint32_t kParamVolumeChanged = 1;
constexpr uint32_t kParamBandsChanged = 2;

// Ramp lanes.
enum eParamLane { eLaneX1, eLaneX2, eLaneK1, eLaneK2, eLaneVolumeL, eLaneVolumeR, eLaneG1, eLaneG2 };

} // namespace

bool EQ_Param::init()
{
    resetFrame();
    for (int band = 0; band < 2; ++band) {
        const int first = eFreq1 + band * kBandValues;
        // The middle of the range is the geometric mean of its ends: 20 Hz x 1000^0.5, about 632
        // Hz.
        m_aValues.set(first, bandFrequency(0.5f), 0);
        m_aValues.set(first + 1, 1.0f, 0);
        m_aValues.set(first + 2, ExpTable::getGainFromDB(5.9f * 0.5f + 0.1f), 0);
    }
    m_aCoefficients = tCoefficients();
    m_bRamping = false;
    return EffectBase::init();
}

// Note 15.4868 + 119.5894x: 20 Hz at 0, 20 kHz at 1.
float EQ_Param::bandFrequency(float x)
{
    return ExpTable::getFreqFromPitch(119.5894f * x + 15.4868f);
}

// Both limits are exclusive: exactly 96000 gives 0 and exactly 192000 gives 25.
float EQ_Param::designFloor(float sampleRate)
{
    if (sampleRate > 192000.0f)
        return 50.0f;
    return sampleRate > 96000.0f ? 25.0f : 0.0f;
}

void EQ_Param::setVolume(float x)
{
    // The volume is the one value passed with false, and it is also the one value bandSection()
    // does not use for the curve.
    setValue(eVolume, levelGain(normalised(x)), kParamVolumeChanged, false);
}

void EQ_Param::setBand(int band, int value, float real)
{
    // Relies on the order of eValue: band 1, value 1 gives 1 + 3 + 1 = 5, which is eGain2.
    setValue(eFreq1 + band * kBandValues + value, real, kParamBandsChanged, true);
}

void EQ_Param::setFreq_1(float x)
{
    setBand(0, 0, bandFrequency(normalised(x)));
}

void EQ_Param::setFreq_2(float x)
{
    setBand(1, 0, bandFrequency(normalised(x)));
}

void EQ_Param::setGain_1(float x)
{
    setBand(0, 1, levelGain(normalised(x)));
}

void EQ_Param::setGain_2(float x)
{
    setBand(1, 1, levelGain(normalised(x)));
}

// 0.1 .. 6 dB as a ratio: 1.0116 .. 1.9953, edges 0.033 .. 1.99 octaves apart.
void EQ_Param::setBandwidth_1(float x)
{
    // The 0.1 dB offset keeps the edge ratio above 1. At exactly 1, k would be 0 and numerator and
    // denominator would cancel, leaving the band without effect. At x = 0.5 the ratio is 3.05 dB,
    // about 1.42.
    setBand(0, 2, ExpTable::getGainFromDB(5.9f * normalised(x) + 0.1f));
}

void EQ_Param::setBandwidth_2(float x)
{
    setBand(1, 2, ExpTable::getGainFromDB(5.9f * normalised(x) + 0.1f));
}

void EQ_Param::getFrequencyString(float x, std::string& text)
{
    EQTexts::hertz(bandFrequency(x), text);
}

// Writes every target before the single requestStart(), so frequency, width, gain and volume move
// in the same ramp.
void EQ_Param::design(uint32_t)
{
    const float floor = designFloor(m_fSampleRate);
    for (int band = 0; band < 2; ++band) {
        const int first = eFreq1 + band * kBandValues;
        const float f = m_aValues.get(first);
        const float g = m_aValues.get(first + 1);
        const double b = m_aValues.get(first + 2);
        const float w = EQResponse::kTwoPi * (f > floor ? f : floor);
        // x is the frequency relative to the sample rate: 1 kHz at 48 kHz gives 6283.2 / 96000 =
        // 0.0655. Adding band to the lane needs each pair of lanes to stay adjacent in eParamLane.
        m_aRamp.setTargetOnly(eLaneX1 + band, w / (2.0f * m_fSampleRate));
        // Needs g above 0. With b = 1.42 k is about 0.72 at g = 1 and half that at g = 4; the
        // square root spreads the gain evenly between numerator and denominator, so boost and cut
        // have mirrored shapes.
        m_aRamp.setTargetOnly(eLaneK1 + band, static_cast<float>((b - 1.0 / b) / std::sqrt(static_cast<double>(g))));
        m_aRamp.setTargetOnly(eLaneG1 + band, g);
    }
    const float volume = m_aValues.get(eVolume);
    m_aRamp.setTargetOnly(eLaneVolumeL, volume);
    m_aRamp.setTargetOnly(eLaneVolumeR, volume);
    m_aRamp.requestStart();
}

// Bands and band gains on their targets at once, the volume from 0: the
// next tick fades the output in over one ramp.
void EQ_Param::restart()
{
    // Copies the targets left by design(), so these must be up to date before a restart.
    for (int lane : {eLaneX1, eLaneX2, eLaneK1, eLaneK2, eLaneG1, eLaneG2})
        m_aRamp.setCurrentLane(lane, m_aRamp.target(lane));
    m_aRamp.setCurrentLane(eLaneVolumeL, 0.0f);
    m_aRamp.setCurrentLane(eLaneVolumeR, 0.0f);
    // The carry is signal history like the two states: left over, band 2's last sample would enter
    // band 1 after the restart.
    m_vCarry = Vec4::zero();
    m_vState1 = Vec4::zero();
    m_vState2 = Vec4::zero();
    m_aRamp.requestStart();
}

void EQ_Param::afterTick(RampClock::eEvent event)
{
    switch (event) {
    case RampClock::eStarted:
        m_bRamping = true;
        break;
    case RampClock::eEnded:
        m_bRamping = false;
        // From here run<false>() uses these coefficients unchanged for whole blocks, so they are
        // rebuilt from the values on which the ramp ended.
        m_aCoefficients = coefficients(m_aRamp.current(0), m_aRamp.current(1));
        break;
    case RampClock::eLanded:
        m_aCoefficients = coefficients(m_aRamp.current(0), m_aRamp.current(1));
        break;
    default:
        break;
    }
}

// Spreads each band's values over its left and right lanes: [x1, x2, k1, k2] becomes [x1, x1, x2,
// x2] and [k1, k1, k2, k2]. With x and k not negative a0 is at least 1, so its division cannot hit
// zero. For x = 0.5, k = 1, g = 4: a0 = 1.75, b0 = 3.25 and b0/a0 = 1.857.
EQ_Param::tCoefficients EQ_Param::coefficients(Vec4 a, Vec4 b)
{
    const Vec4 x = Vec4::shuffle<0, 0, 1, 1>(a);
    const Vec4 k = Vec4::shuffle<2, 2, 3, 3>(a);
    const Vec4 g = Vec4::shuffle<2, 2, 3, 3>(b);
    const Vec4 one(1.0f);
    const Vec4 xx = x * x;
    const Vec4 onePlus = xx + one;
    const Vec4 a1 = (xx - one) * Vec4(2.0f);
    const Vec4 kx = k * x;
    const Vec4 gkx = g * kx;
    const Vec4 a0 = onePlus + kx;
    const Vec4 b0 = onePlus + gkx;
    // Divisions, correctly rounded: the same coefficients on every processor
    // (the processor's reciprocal estimate differs between makers).
    const Vec4 ra0 = Vec4(1.0f) / a0;
    const Vec4 rb0 = Vec4(1.0f) / b0;
    const Vec4 scale = b0 * ra0; // b0/a0 of band 1 in lanes 0, 1, of band 2 in 2, 3
    tCoefficients c;
    c.vNegA1 = -(a1 * ra0);
    c.vNegA2 = -((onePlus - kx) * ra0);
    c.vB1 = a1 * rb0;
    c.vB2 = (onePlus - gkx) * rb0;
    // The swapped copy multiplies each band's b0/a0 by the other's, so lanes 0 and 1 hold both
    // factors times the volume. Lanes 2 and 3 hold the same product times the band gains, and
    // run() does not output them.
    c.vOutputGain = scale * Vec4::shuffle<2, 3, 0, 1>(scale) * b;
    return c;
}

// One sample: band 2 on the input (lanes 2, 3), band 1 on band 2's output of
// the sample before (lanes 0, 1).
inline Vec4 EQ_Param::step(Vec4 input, const tCoefficients& c)
{
    const Vec4 u = _mm_movehl_ps(input, m_vCarry); // (carry 2, carry 3, left, right)
    // The carry is kept before the output gain is applied. Stored after it, band 1 would receive a
    // scaled signal and the gain would count twice.
    m_vCarry = Biquad::stepUnit(u, m_vState1, m_vState2, c.vB1, c.vB2, c.vNegA1, c.vNegA2);
    return m_vCarry * c.vOutputGain;
}

// The ramping version rebuilds the coefficients per sample; the other reads the ones afterTick()
// left and skips that cost.
template <bool Ramping>
void EQ_Param::run(const float* const* in, float** out, int n)
{
    Vec4 a = m_aRamp.current(0);
    Vec4 b = m_aRamp.current(1);
    const Vec4 stepA = m_aRamp.step(0);
    const Vec4 stepB = m_aRamp.step(1);
    for (int i = 0; i < n; ++i) {
        if constexpr (Ramping) {
            // The step comes before the sample is filtered, so the first sample of a block is
            // already one step further than the stored lanes.
            a += stepA;
            b += stepB;
            m_aCoefficients = coefficients(a, b);
        }
        // Both channels are read before either output is written, which is what makes in-place
        // processing work.
        const Vec4 y = step(Sanitize::lanes(Vec4(0.0f, 0.0f, in[0][i], in[1][i])), m_aCoefficients);
        out[0][i] = y.first();
        out[1][i] = Vec4::splat<1>(y).first();
    }
    if constexpr (Ramping) {
        // Hands the advanced lanes back so that the next block continues the ramp where this one
        // stopped.
        m_aRamp.setCurrentVector(0, a);
        m_aRamp.setCurrentVector(1, b);
    }
}

void EQ_Param::processBuffer(const float* const* in, float** out, int n)
{
    if (m_bRamping)
        run<true>(in, out, n);
    else
        run<false>(in, out, n);
}

void EQ_Param::processSample(float left, float right, float& outLeft, float& outRight)
{
    // A block of one frame: the filter state carries over as in a longer block, and so does the
    // one-sample lag.
    const float* in[2] = {&left, &right};
    float* out[2] = {&outLeft, &outRight};
    processBuffer(in, out, 1);
}

// The analog band from the values: edges wl = w0/b and wu = w0 b,
// a = (wu - wl)/(2 sqrt(g)), c = g a, w0^2 = wl wu (the design floor is not
// part of the curve).
tAnalogSection EQ_Param::bandSection(int band) const
{
    const int first = eFreq1 + band * kBandValues;
    const double w = EQResponse::kTwoPi * m_aValues.get(first);
    const double g = m_aValues.get(first + 1);
    const double b = m_aValues.get(first + 2);
    const double wl = w / b;
    const double wu = w * b;
    // For 1 kHz, b = 2 and g = 4 the edges are 500 and 2000 Hz, so a = 0.5 x 1500 / 2 = 375 and c
    // = 1500 (both times 2 pi); their ratio is the peak gain of 4.
    const double a = 0.5 * (wu - wl) / std::sqrt(g);
    tAnalogSection section;
    EQResponse::rootPair(a, wl * wu, section.pole[0], section.pole[1]);
    EQResponse::rootPair(g * a, wl * wu, section.zero[0], section.zero[1]);
    return section;
}

void EQ_Param::getFilterCurve(unsigned* out, unsigned width, unsigned height, bool clearDirty)
{
    // Taken before the values are read, so that a change made while the curve is drawn can raise
    // the flag again.
    takeCurveFlag(clearDirty);
    const tAnalogSection band1 = bandSection(0);
    const tAnalogSection band2 = bandSection(1);
    EQResponse::fillCurve(out, width, height, EQResponse::kRowsPerLnAt20dB, [&](double w) {
        // s = jw gives the analog response at w; the magnitudes of two bands in series multiply.
        const std::complex<double> s(0.0, w);
        return std::abs(band1.at(s) * band2.at(s));
    });
}

} // namespace QZ::DSP
