#include "dsp/src/VaneOctaver_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

constexpr double c_dOctaverRampSeconds = 0.02;
// Envelope shift of the octave voices: lane 1 rides 0.7 of its peak up, lane
// 2 (which works on lane 1's one-pole output) 0.7 of its own peak down.
const Vec4 c_vOctaverShift(0.0f, 0.7f, -0.7f, 0.0f);
// Defaults of the divider filters: 0.5222222 puts note 90x + 30 on 77
// (698.46 Hz).
constexpr float c_fOctaverDivideDefault = 0.5222222f;
constexpr uint32_t c_uOctaverChanged = 1;

} // namespace

bool VaneOctaver::init()
{
    for (float& t : m_aSettings.fTuning)
        t = 0.5f;
    m_aSettings.fTuning[eDivideOnePole] = c_fOctaverDivideDefault;
    m_aSettings.fTuning[eDivideTwoPole] = c_fOctaverDivideDefault;
    // Without its component the kernel plays at the component's defaults:
    // both resonances 0.5 (damping 0.6).
    m_aSettings.fReso1 = m_aSettings.fReso2 = 0.5f;
    m_uPending = 0;
    m_aLevels.clear();
    m_vM = m_vD = m_vP = m_vW = m_vF = m_vC = m_vG = Vec4::zero();
    m_vQ = Vec4(0.68f, 0.0f, 0.0f, 0.0f); // the voices' damping follows with the sample rate
    m_fAtt = m_fRel = 0.0f;
    m_vZ = Vec4::zero();
    clearSignal();
    return EffectBase::init();
}

void VaneOctaver::resume()
{
    clearSignal();
    EffectBase::resume();
}

void VaneOctaver::clearSignal()
{
    m_vY = m_vB = m_vL = m_vS = m_vE = m_vP = Vec4::zero();
    m_vM = Vec4(1.0f, 1.0f, -1.0f, 0.0f);
    m_bUpperRising = m_bLowerRising = m_bBelowUpper = m_bCrossed = m_bArmed = false;
    m_fSign1 = m_fSign2 = 1.0f;
    m_fLastF2 = 0.0f;
    m_vZ = Vec4(m_fRel, m_fAtt, m_vZ.lane(2), 0.0f);
}

float VaneOctaver::omega(float note) const
{
    return ExpTable::getFreqFromPitch(note) * m_fOmegaFactor;
}

float VaneOctaver::dcShiftDecay(float x) const
{
    // 5.10 Hz at 0, 51.37 Hz at 0.5, 517.7 Hz at 1.
    const float r = ExpTable::getValue(((80.0f * x - 40.0f) * -0.5017f + 25.7861f) * -9.965784f + 1797.947f) * m_fInvRate;
    return r > 1.0f ? 0.0f : 1.0f - r;
}

float VaneOctaver::cutoff1Hz(float x)
{
    return ExpTable::getFreqFromPitch(116.0f * x + 4.0f);
}

float VaneOctaver::cutoff2Hz(float x)
{
    return ExpTable::getFreqFromPitch(116.0f * x - 10.0f);
}

void VaneOctaver::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    m_aLevels.setDuration(c_dOctaverRampSeconds, rate, m_iControlPeriod);
    m_fInvRate = rate > 0.0f ? 1.0f / rate : 0.0f;
    m_fOmegaFactor = OnePole::c_fTwoPi * m_fInvRate;
    m_fAtt = omega(50.0f);
    m_fRel = omega(10.0f);
    m_vZ = Vec4(m_bUpperRising ? m_fAtt : m_fRel, m_bLowerRising ? m_fRel : m_fAtt, omega(c_fOktFltPitch), 0.0f);

    // Shelves: G = g - 1, C = min(2g, 1.5, (0.5g + 0.5) x omega of the shelf corner).
    const float fShelf = ExpTable::getFreqFromPitch(c_fHiShelfPitch);
    float g[2] = {ExpTable::getGainFromDB(c_fHiShelfBoostA), ExpTable::getGainFromDB(c_fHiShelfBoostB)};
    float c[2];
    for (int k = 0; k < 2; ++k)
        c[k] = std::fmin(std::fmin(2.0f * g[k], 1.5f), (0.5f * g[k] + 0.5f) * m_fOmegaFactor * fShelf);
    m_vG = Vec4(g[0] - 1.0f, g[1] - 1.0f, 0.0f, 0.0f);
    m_vC = Vec4(c[0], c[1], 0.0f, 0.0f);

    Handover::take(m_uPending);
    applySettings();
}

void VaneOctaver::applySettings()
{
    float t[eTuningCount];
    for (int i = 0; i < eTuningCount; ++i)
        t[i] = Handover::get(m_aSettings.fTuning[i]);
    const float q1 = (0.56f * Handover::get(m_aSettings.fReso1) + 0.42f) * -2.0f + 2.0f;
    const float q2 = (0.56f * Handover::get(m_aSettings.fReso2) + 0.42f) * -2.0f + 2.0f;
    m_vD = Vec4(0.0f, dcShiftDecay(t[eDCShiftRel1]), dcShiftDecay(t[eDCShiftRel2]), 0.0f);
    m_vW = Vec4(omega(90.0f * t[eDivideOnePole] + 30.0f), omega(116.0f * t[eModFlt1OnePole] + 4.0f),
                omega(116.0f * t[eModFlt2OnePole] - 10.0f), 0.0f);
    m_vF = Vec4(OnePole::coeffFromNote(90.0f * t[eDivideTwoPole] + 30.0f, m_fOmegaFactor),
                OnePole::coeffFromNote(116.0f * t[eModFlt1TwoPole] + 4.0f, m_fOmegaFactor),
                OnePole::coeffFromNote(116.0f * t[eModFlt2TwoPole] - 10.0f, m_fOmegaFactor), 0.0f);
    m_vQ = Vec4(0.68f, q1, q2, 0.0f);
}

void VaneOctaver::setInput(float& field, float value)
{
    Handover::set(field, value, m_uPending, c_uOctaverChanged);
}

void VaneOctaver::setParamDirect(float x) { m_aLevels.setTarget(eDirect, x); }
void VaneOctaver::setParamOct1Amp(float x) { m_aLevels.setTarget(eOctave1, 0.5f * x); }
void VaneOctaver::setParamOct2Amp(float x) { m_aLevels.setTarget(eOctave2, 0.5f * x); }
void VaneOctaver::setParamCutoff1(float x) { setInput(m_aSettings.fTuning[eModFlt1TwoPole], x); }
void VaneOctaver::setParamCutoff2(float x) { setInput(m_aSettings.fTuning[eModFlt2TwoPole], x); }
void VaneOctaver::setParamReso1(float x) { setInput(m_aSettings.fReso1, x); }
void VaneOctaver::setParamReso2(float x) { setInput(m_aSettings.fReso2, x); }
void VaneOctaver::setModulatorFlt1_1P(float x) { setInput(m_aSettings.fTuning[eModFlt1OnePole], x); }
void VaneOctaver::setModulatorFlt2_1P(float x) { setInput(m_aSettings.fTuning[eModFlt2OnePole], x); }
void VaneOctaver::setDivideFlt_1P(float x) { setInput(m_aSettings.fTuning[eDivideOnePole], x); }
void VaneOctaver::setDivideFlt_2P(float x) { setInput(m_aSettings.fTuning[eDivideTwoPole], x); }
void VaneOctaver::setDCShiftRel1(float x) { setInput(m_aSettings.fTuning[eDCShiftRel1], x); }
void VaneOctaver::setDCShiftRel2(float x) { setInput(m_aSettings.fTuning[eDCShiftRel2], x); }

void VaneOctaver::onControlRate()
{
    if (Handover::take(m_uPending) != 0)
        applySettings();
    m_aLevels.tick();
}

void VaneOctaver::processBuffer(const float* const* in, float** out, int frames)
{
    for (int i = 0; i < frames; ++i)
        processSample(in[0][i], in[1][i], out[0][i], out[1][i]);
}

void VaneOctaver::processSample(float a, float b, float& outLeft, float& outRight)
{
    if (!(m_fSampleRate > 0.0f)) {
        outLeft = outRight = 0.0f;
        return;
    }
    const float x = Sanitize::sample(a) + Sanitize::sample(b);
    m_aLevels.advance();
    const Vec4 level = m_aLevels.current(0);

    // Peaks and envelope-shifted products; the second octave works on the
    // first octave's one-pole output of the previous sample.
    const float y1 = m_vY.lane(1);
    const Vec4 input(x, x, y1, y1);
    m_vP = Vec4::max(Vec4::abs(input), m_vP * m_vD);
    const Vec4 product = (m_vP * c_vOctaverShift + input) * m_vM;
    OnePole::lowPass(m_vY, product, m_vW);
    StateVariable::integrate(m_vY - m_vL - m_vQ * m_vB, m_vB, m_vL, m_vF);

    alignas(16) float l[4];
    alignas(16) float lv[4];
    m_vL.store(l);
    level.store(lv);
    const float sum = l[1] * lv[eOctave1] + l[2] * lv[eOctave2] + x * lv[eDirect];

    // High shelves on the detection output (lane A: -2.5 dB, lane B: -6 dB).
    const Vec4 detect(l[0]);
    const Vec4 shelfDiff = detect - m_vS;
    const Vec4 shelved = detect + shelfDiff * m_vG;
    m_vS += shelfDiff * m_vC;
    const float hA = shelved.lane(0);
    const float hB = shelved.lane(1);

    // Followers: the upper one tracks the positive peaks of hB, the lower
    // one the negative peaks, lane 2 the DC of the mix.
    const Vec4 followed = Vec4(hB, hB, sum, sum) - m_vE;
    m_vE += followed * m_vZ;
    const float result = followed.lane(2);
    outLeft = outRight = result;
    alignas(16) float e[4];
    alignas(16) float z[4];
    m_vE.store(e);
    m_vZ.store(z);
    if (hB - e[0] > 0.0f) {
        if (!m_bUpperRising) {
            m_bUpperRising = true;
            z[0] = m_fAtt;
        }
    } else if (m_bUpperRising) {
        m_bUpperRising = false;
        z[0] = m_fRel;
    }
    if (hB - e[1] > 0.0f) {
        if (!m_bLowerRising) {
            m_bLowerRising = true;
            z[1] = m_fRel;
        }
    } else if (m_bLowerRising) {
        m_bLowerRising = false;
        z[1] = m_fAtt;
    }
    m_vZ = Vec4::load(z);

    // Flip-flops: armed once the signal fell below the upper follower, they
    // change on the first sample of the next rise above the lower one. At a
    // change the multiplier is the mean of the old and new sign over the
    // sample, the crossing placed by linear interpolation of F2.
    const float f1 = hA - e[0];
    const float f2 = e[1] - hA;
    if (f1 < 0.0f) {
        if (!m_bBelowUpper)
            m_bBelowUpper = m_bArmed = true;
    } else {
        m_bBelowUpper = false;
    }
    float m1 = m_fSign1;
    float m2 = m_fSign2;
    if (f2 >= 0.0f) {
        m_fLastF2 = f2;
        m_bCrossed = false;
    } else if (!m_bCrossed) {
        m_bCrossed = true;
        if (m_bArmed) {
            m_bArmed = false;
            const float t = 2.0f * m_fLastF2 / (m_fLastF2 - f2);
            m_fSign1 = -m_fSign1;
            m1 = m_fSign1 - t * m_fSign1;
            if (m_fSign1 < 0.0f) {
                m_fSign2 = -m_fSign2;
                m2 = m_fSign2 - t * m_fSign2;
            } else {
                m2 = m_fSign2;
            }
        }
    }
    m_vM = Vec4(1.0f, m1, m2, 0.0f);
}

} // namespace QZ::DSP
