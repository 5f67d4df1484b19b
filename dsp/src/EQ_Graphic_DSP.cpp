/*
 * Turns the settings of an eight-band equaliser into gliding filter coefficients and runs both
 * channels through them in four-lane vectors. Setters only store a value and mark it; at the next
 * control tick design() computes targets for the marked bands, and processBuffer() moves the
 * current coefficients by one step per frame. The curve and the band bounds are computed on the
 * caller's thread from the same stored values, through the same edgeNotes() that the design uses,
 * so they need no tick.
 */
#include "dsp/src/EQ_Graphic_DSP.h"

#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Change bits: one per band, then the edges (lowest and highest centre, gain
// range: every band) and the volume.
constexpr uint32_t kGraphicEdgesChanged = 1u << EQ_Graphic::kBands;
// design() never tests this bit: it only makes the change mask non-zero, so that design() runs and
// forms the output gain again.
constexpr uint32_t kGraphicVolumeChanged = 1u << (EQ_Graphic::kBands + 1);
constexpr uint32_t kGraphicAllBands = (1u << EQ_Graphic::kBands) - 1;

// Edge k sits (2k - 1)/14 of the span above the lowest centre.
constexpr float kEdgeFraction[EQ_Graphic::kEdges] = {-0.071428575f, 0.071428575f, 0.21428573f,
                                                     0.35714287f,   0.5f,         0.6428572f,
                                                     0.7857143f,    0.92857146f,  1.0714287f};

// 1 / 119.58943: columns per semitone of the curve's axis, per column of width.
constexpr double kGraphicColumnsPerNote = 0.00836194;
// Half a decibel per natural-log unit of magnitude: 10 / ln 10.
constexpr double kGraphicHalfDBPerLn = 4.3429446;

} // namespace

bool EQ_Graphic::init()
{
    // This must come before the presets because it clears the values. The presets carry no change
    // bits; the rate update, which marks everything, gets them designed.
    resetFrame();
    m_aValues.set(ePitchMin, 40.0f, 0);
    m_aValues.set(ePitchMax, 100.0f, 0);
    m_aValues.set(eRange, 10.0f, 0);
    // design() multiplies all eight scales even if no band was designed yet, so each needs a
    // neutral start value.
    for (float& scale : m_fBandScale)
        scale = 1.0f;
    return EffectBase::init();
}

void EQ_Graphic::setGain(int band, float x)
{
    // The band gain is stored as a fraction of the range, so a later range change rescales it: x =
    // 0.75 stores 0.5, which is +5 dB at a range of 10 dB.
    if (band >= 0 && band < kBands)
        setValue(eBand0 + band, 2.0f * normalised(x) - 1.0f, 1u << band, true);
}

void EQ_Graphic::setGainRange(float x)
{
    setValue(eRange, 29.0f * normalised(x) + 1.0f, kGraphicEdgesChanged, true);
}

void EQ_Graphic::setPitchMin(float x)
{
    setValue(ePitchMin, lowestCentre(normalised(x)), kGraphicEdgesChanged, true);
    m_aBoundsDirty.raise();
}

void EQ_Graphic::setPitchMax(float x)
{
    // The highest centre starts at note 85 and the lowest ends at 75, so the span is at least 10
    // semitones and a band's upper edge stays above its lower one.
    setValue(ePitchMax, highestCentre(normalised(x)), kGraphicEdgesChanged, true);
    m_aBoundsDirty.raise();
}

void EQ_Graphic::setVolume(float x)
{
    setValue(eVolume, levelGain(normalised(x)), kGraphicVolumeChanged, false);
}

void EQ_Graphic::getRangeString(float x, std::string& text)
{
    formatNumber(text, "%5.1fdB", 29.0 * x + 1.0);
}

void EQ_Graphic::getPMinString(float x, std::string& text)
{
    EQTexts::hertz(ExpTable::getFreqFromPitch(lowestCentre(x)), text);
}

void EQ_Graphic::getPMaxString(float x, std::string& text)
{
    EQTexts::hertz(ExpTable::getFreqFromPitch(highestCentre(x)), text);
}

void EQ_Graphic::edgeNotes(float notes[kEdges]) const
{
    const float low = m_aValues.get(ePitchMin);
    const float span = m_aValues.get(ePitchMax) - low;
    // With centres 40 and 100, edges 0 and 1 are about 35.7 and 44.3, which puts note 40 in the
    // middle of band 0.
    for (int k = 0; k < kEdges; ++k)
        notes[k] = low + span * kEdgeFraction[k];
}

// Poles -alpha +- sqrt(alpha^2 - w0^2), zeros likewise with beta (pole b and
// pole a, zero d and zero c in the design's words).
tAnalogSection EQ_Graphic::bandSection(int band, const float edgeNotes[kEdges]) const
{
    const double a = ExpTable::getGainFromDB(m_aValues.get(eRange) * m_aValues.get(eBand0 + band));
    const double low = EQResponse::kTwoPi * ExpTable::getFreqFromPitch(edgeNotes[band]);
    const double high = EQResponse::kTwoPi * ExpTable::getFreqFromPitch(edgeNotes[band + 1]);
    // The root of a makes boost and cut mirror images. With h half the bandwidth, a = 4 gives the
    // poles h/2 and the zeros 2h; a = 1/4 swaps the two.
    const double alpha = 0.5 * (high - low) / std::sqrt(a);
    tAnalogSection section;
    EQResponse::rootPair(alpha, low * high, section.pole[0], section.pole[1]);
    EQResponse::rootPair(a * alpha, low * high, section.zero[0], section.zero[1]);
    return section;
}

// Sums and products of the mapped roots become the band's lanes; its scale
// ((K - zero c)(K - zero d)) / ((K - pole a)(K - pole b)), real, restores
// the section's DC gain of 1.
void EQ_Graphic::designBand(int band, const float edgeNotes[kEdges])
{
    const tAnalogSection s = bandSection(band, edgeNotes);
    const double k = 2.0 * static_cast<double>(m_fSampleRate);
    const auto mapped = [k](const std::complex<double>& root) {
        double re, im;
        Biquad::bilinearRoot(k, root.real(), root.imag(), re, im);
        return std::complex<double>(re, im);
    };
    const std::complex<double> poleB = mapped(s.pole[0]), poleA = mapped(s.pole[1]);
    const std::complex<double> zeroD = mapped(s.zero[0]), zeroC = mapped(s.zero[1]);
    const auto fromK = [k](const std::complex<double>* pair) { return (k - pair[0]) * (k - pair[1]); };
    m_fBandScale[band] = static_cast<float>((fromK(s.zero) / fromK(s.pole)).real());

    // Band 5 gets lane 18, which is vector 4, lane 2; adding 4 reaches the same lane of vector 5.
    // Band 7 ends at lane 31, just before the output gain.
    const int first = 8 * (band / 2) + 2 * (band % 2); // lane of the band's pole sum
    m_aRamp.setTargetOnly(first, static_cast<float>((poleA + poleB).real()));
    m_aRamp.setTargetOnly(first + 1, static_cast<float>(-(zeroC + zeroD).real()));
    m_aRamp.setTargetOnly(first + 4, static_cast<float>(-(poleA * poleB).real()));
    m_aRamp.setTargetOnly(first + 5, static_cast<float>((zeroC * zeroD).real()));
}

void EQ_Graphic::design(uint32_t changed)
{
    const uint32_t bands = (changed & kGraphicEdgesChanged) != 0 ? kGraphicAllBands : changed & kGraphicAllBands;
    if (bands != 0) {
        float notes[kEdges];
        edgeNotes(notes);
        for (int band = 0; band < kBands; ++band) {
            if ((bands & (1u << band)) != 0)
                designBand(band, notes);
        }
    }
    // Formed on each design, since a new scale in one band changes the whole product.
    double gain = m_aValues.get(eVolume);
    for (const float scale : m_fBandScale)
        gain *= scale;
    m_aRamp.setTargetOnly(32, static_cast<float>(gain));
    m_aRamp.setTargetOnly(33, static_cast<float>(gain));
    m_aRamp.requestStart();
}

// Every coefficient from 0, which passes each stage's input unchanged, and
// the output gain from 0: the next tick fades in over one ramp.
void EQ_Graphic::restart()
{
    // Only the current values drop to 0. The control tick calls design() before this, so the fade
    // heads for the newest targets.
    m_aRamp.setCurrent(0.0f);
    m_vCarry = Vec4::zero();
    for (int s = 0; s < 4; ++s) {
        m_vState1[s] = Vec4::zero();
        m_vState2[s] = Vec4::zero();
    }
    m_aRamp.requestStart();
}

void EQ_Graphic::processBuffer(const float* const* in, float** out, int frames)
{
    Vec4 c[9];
    Vec4 step[9];
    for (int v = 0; v < 9; ++v) {
        c[v] = m_aRamp.current(v);
        step[v] = m_aRamp.step(v);
    }
    Vec4 carry = m_vCarry;
    for (int i = 0; i < frames; ++i) {
        for (int v = 0; v < 9; ++v)
            c[v] += step[v];
        // Both channels are read before either output is written, which is what allows processing
        // in place.
        const Vec4 input = Sanitize::lanes(Vec4(0.0f, 0.0f, in[0][i], in[1][i]));
        Vec4 u = _mm_movehl_ps(input, carry); // (odd chain 2, odd chain 3, left, right)
        for (int s = 0; s < 4; ++s) {
            const Vec4 v = c[2 * s];
            const Vec4 w = c[2 * s + 1];
            u = Biquad::stepUnit(u, m_vState1[s], m_vState2[s], Vec4::shuffle<1, 1, 3, 3>(v),
                                 Vec4::shuffle<1, 1, 3, 3>(w), Vec4::shuffle<0, 0, 2, 2>(v),
                                 Vec4::shuffle<0, 0, 2, 2>(w));
        }
        // Lanes 2 and 3 now hold the odd bands' output, which the even bands take up in the next
        // frame; lanes 0 and 1 have passed all eight bands and are ready for the output gain.
        carry = u;
        const Vec4 y = u * c[8];
        out[0][i] = y.first();
        out[1][i] = Vec4::splat<1>(y).first();
    }
    for (int v = 0; v < 9; ++v)
        m_aRamp.setCurrentVector(v, c[v]);
    m_vCarry = carry;
}

void EQ_Graphic::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

void EQ_Graphic::getFilterCurve(unsigned* rows, unsigned width, unsigned height, bool clearDirty)
{
    takeCurveFlag(clearDirty);
    float notes[kEdges];
    edgeNotes(notes);
    tAnalogSection bands[kBands];
    for (int band = 0; band < kBands; ++band)
        bands[band] = bandSection(band, notes);
    // At a range of 10 dB, a magnitude of +10 dB has a logarithm of 2.3026 / 2 and reaches the top
    // edge. The range is at least 1 dB, so the division is defined.
    EQResponse::fillCurve(rows, width, height, kGraphicHalfDBPerLn / m_aValues.get(eRange), [&](double w) {
        std::complex<double> product(1.0, 0.0);
        for (const tAnalogSection& band : bands)
            product *= band.at({0.0, w});
        return std::abs(product);
    });
}

void EQ_Graphic::getBandBounds(unsigned* columns, unsigned width, bool clearDirty)
{
    if (clearDirty)
        m_aBoundsDirty.clear();
    float notes[kEdges];
    edgeNotes(notes);
    const double right = width;
    for (int k = 0; k < kEdges; ++k) {
        const double column = std::round((notes[k] - EQResponse::kLowestNote) * right * kGraphicColumnsPerNote);
        // Outer edges can leave the axis: centres 20 and 130 put edge 0 at note 12.1 and edge 8 at
        // 137.9. Limiting comes before the cast because a negative value has no unsigned
        // equivalent.
        columns[k] = static_cast<unsigned>(column < 0.0 ? 0.0 : (column > right ? right : column));
    }
}

} // namespace QZ::DSP
