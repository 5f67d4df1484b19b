#include "dsp/src/BigFuzzPsi_DSP.h"

#include "dsp/src/CurveLookup_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Curve entries per unit of each clipping stage's node, and the gain of each
// stage (-21 dB and -25 dB, inverting); lanes 2 and 3 take no part.
alignas(16) constexpr float c_fBigFuzzScale[4] = {425.9786f, 420.22214f, 0.0f, 0.0f};
constexpr float c_fBigFuzzStageGain[2] = {-11.220180f, -17.782789f};

} // namespace

void BigFuzzPsi::initModel()
{
    m_fLampCoeff = 0.0f;
    m_aClampMin.fill(0.0f);
    m_aClampMax.fill(0.0f);
    m_aIntegRate.fill(0.0f);
    m_aCouplingCoeff.fill(0.0f);
    m_aNodeCoeff.fill(0.0f);
}

// The diode's reach shrinks as the rate falls: index bounds 127.5 -+ a with
// a = 1.9188225 x 20 log10(r), the whole curve once a would pass 127.5. A
// factor below 1 is held at 1, so a stage's bounds can meet but never cross.
void BigFuzzPsi::setClamp(int stage, float r)
{
    const double level = std::log(static_cast<double>(r > 1.0f ? r : 1.0f)) * 8.68588962986754;
    const float a = 0.015049589 * level > 1.0 ? c_fBias : static_cast<float>(1.9188225 * level);
    m_aClampMin[stage] = c_fBias - a;
    m_aClampMax[stage] = c_fBias + a;
}

void BigFuzzPsi::applyRates()
{
    const float fs = rates().fSampleRate;
    m_fCornerFactor = OnePole::c_fTwoPi * 0.25f / fs;
    m_aCouplingCoeff[2] = coeff(29.0f);  // 43.6535 Hz
    m_aCouplingCoeff[3] = coeff(106.0f); // 3729.31 Hz
    m_aNodeCoeff[0] = coeff(94.0f);      // 1864.66 Hz
    m_aNodeCoeff[1] = coeff(88.0f);      // 1318.51 Hz
    m_aNodeCoeff[3] = coeff(71.0f);      // 493.88 Hz
    m_fLampCoeff = OnePole::coeffFromNote(0.0f, 4.0f * m_fCornerFactor);
    setClamp(0, 0.02584f * fs - 380.0f);
    setClamp(1, 0.01776f * fs - 182.0f);
    m_aIntegRate[0] = 500.0f * 0.25f / fs;
    m_aIntegRate[1] = 600.0f * 0.25f / fs;
}

// The tone stack: -volume x ((1 - tone) x (3.3113 high-pass + 0.389 direct)
// + tone x 1.9724 low-pass). The volume is linear.
void BigFuzzPsi::applyBranches()
{
    const float volume = knob(eVolume);
    const float tone = knob(eTone);
    m_aRamp.setTargetOnly(3, -volume * tone * 1.9724f);
    m_aRamp.setTargetOnly(0, -volume * (1.0f - tone) * 3.3113f);
    m_aRamp.setTargetOnly(1, -volume * (1.0f - tone) * 0.389f);
    m_aRamp.requestStart();
}

void BigFuzzPsi::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume) || isChanged(changed, eTone))
        applyBranches();
    if (isChanged(changed, eSustain)) {
        // -19 dB .. 0 dB less 0.1, inverted: -0.105255 .. -7.7625.
        const float v = knob(eSustain);
        m_aRamp.setTarget(2, (ExpTable::getGainFromDB(20.0f * (0.95f * v + 0.05f) - 20.0f) - 0.1f) * -8.625f);
    }
    if (isChanged(changed, eBass)) {
        const float c = coeff(86.0f - 86.0f * knob(eBass)); // 1174.67 Hz .. 8.1758 Hz
        m_aCouplingCoeff[0] = c;
        m_aCouplingCoeff[1] = c;
    }
    if (isChanged(changed, eTreble))
        m_aNodeCoeff[2] = coeff(100.0f * knob(eTreble) + 38.0f); // 73.42 Hz .. 23,680 Hz
}

void BigFuzzPsi::applyResume()
{
    m_aInput.clear();
    m_aDecimator.clear();
    m_vNodeIn = Vec4::zero();
    m_vCouplingState = Vec4::zero();
    m_vNodeState = Vec4::zero();
    m_vIntegState = Vec4::zero();
    m_fLampEnvelope = 0.0f;
    m_aRamp.setCurrent(0.0f);
}

// The frame stays in this file, a call per frame: compiled into the flattened
// buffer loop it took fewer instructions but ran about 0.3 % slower.
void BigFuzzPsi::processFrame(float l, float r, float& outL, float& outR)
{
    const Vec4 scale = Vec4::load(c_fBigFuzzScale);
    const Vec4 lo = m_aClampMin.get();
    const Vec4 hi = m_aClampMax.get();
    const Vec4 integRate = m_aIntegRate.get();
    const Vec4 coupling = m_aCouplingCoeff.get();
    const Vec4 node = m_aNodeCoeff.get();
    m_aInput.push(l + r);
    Vec4 block; // the four sub-step outputs, gathered in registers
    float lampInput = 0.0f;
    // Rows 3, 2, 1, 0: a quarter, half, three quarters and all the way from
    // the input two back to the previous one.
    for (int row = 3; row >= 0; --row) {
        m_aRamp.advance();
        alignas(16) float gain[4]; // A, Bd, Sg, Lt
        m_aRamp.current(0).store(gain);
        const Vec4 b = m_vNodeIn.withLane(2, m_aInput.at(row));
        alignas(16) float c[4];
        m_vNodeState.store(c);
        if (row == 0)
            lampInput = c[1] - m_vIntegState.lane(1);
        alignas(16) float y[4];
        CurveLookup::readWithin(m_pCurve, (m_vNodeState - m_vIntegState) * scale + Vec4(c_fBias), lo, hi).store(y);
        m_vIntegState += Vec4::load(y) * integRate;
        alignas(16) float d[4];
        OnePole::highPass(m_vCouplingState, b, coupling).store(d);
        // Each clipping stage: its coupling high-pass plus its curve output,
        // times its stage gain; the input stage: its high-pass times the
        // sustain gain; the tone stack's low-pass branch: the second stage.
        const Vec4 nodeIn((d[0] + y[0]) * c_fBigFuzzStageGain[0], (d[1] + y[1]) * c_fBigFuzzStageGain[1],
                          d[2] * gain[2], c[1] * gain[3]);
        OnePole::lowPass(m_vNodeState, nodeIn, node);
        alignas(16) float cNew[4];
        m_vNodeState.store(cNew);
        block = block.withLane(row, gain[0] * d[3] + cNew[3] + gain[1] * b.lane(3));
        // The input stage feeds the first clipping stage, the first the
        // second, the second the tone stack.
        m_vNodeIn = Vec4(cNew[2], cNew[0], cNew[1], cNew[1]);
    }
    outL = outR = m_aDecimator.push(block);
    m_fLampEnvelope += (lampInput * lampInput - m_fLampEnvelope) * m_fLampCoeff + 1e-12f;
}

} // namespace QZ::DSP
