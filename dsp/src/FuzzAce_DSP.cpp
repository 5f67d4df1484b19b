#include "dsp/src/FuzzAce_DSP.h"

namespace QZ::DSP {

void FuzzAce::initModel()
{
    m_aFilterCoeff.fill(0.0f);
}

void FuzzAce::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    m_aFilterCoeff[0] = OnePole::coeff(ExpTable::getValue(1356.8816f), m_fCornerFactor); // note -5
    m_aFilterCoeff[3] = OnePole::coeff(ExpTable::getValue(1381.8816f), m_fCornerFactor); // note 0
}

void FuzzAce::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume)) {
        // -34 dB .. 0 dB less the gain of -34 dB (the table's own, so that 0
        // is exactly silent); 1 gives 0.0316181.
        const float v = knob(eVolume);
        m_aRamp.setTarget(0, (ExpTable::getGainFromDB(34.0f * v - 34.0f) - ExpTable::getGainFromDB(-34.0f)) * 0.032261837f);
    }
    if (isChanged(changed, eFuzz))
        m_aRamp.setTarget(1, 12.0832f * ExpTable::getGainFromDB(25.0f * knob(eFuzz) + 65.0f)); // 21,488 .. 382,106
    if (isChanged(changed, eBass))
        m_aFilterCoeff[1] = OnePole::coeffFromNote(104.0f - 114.0f * knob(eBass), m_fCornerFactor); // 3322 Hz .. 4.59 Hz
    if (isChanged(changed, eTreble)) {
        const float t = knob(eTreble);
        // Note 144 t^2: 8.176 Hz .. 33,488 Hz.
        m_aFilterCoeff[2] = OnePole::coeff(ExpTable::getValue(1381.8816f + 720.0f * t * t), m_fCornerFactor);
    }
}

// The DC blocker and the decimator start at the shaped signal's rest value,
// so that a silent input gives no step when the pedal starts.
void FuzzAce::applyResume()
{
    m_aShaper.clear(c_fRestOutput);
    m_vStageOut = Vec4::zero();
    m_vFilterState = Vec4(c_fRestOutput, 0.0f, 0.0f, 0.0f);
    m_aRamp.setCurrent(0.0f);
}

// The frame stays in this file, a call per frame: compiled into the flattened
// buffer loop it took fewer instructions but ran about 0.3 % slower.
void FuzzAce::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    alignas(16) float gains[4];
    m_aRamp.current(0).store(gains);
    alignas(16) float stage[4];
    m_vStageOut.store(stage);
    const float y = m_aShaper.process(stage[1]);
    // DC blocker on y, Bass after the Treble low-pass, Treble on the input
    // sum, lamp envelope on the squared driven signal.
    const Vec4 u(y, m_vFilterState.lane(2), l + r, stage[3]);
    const Vec4 e = OnePole::highPass(m_vFilterState, u, m_aFilterCoeff.get());
    const float square = stage[1] * stage[1];
    m_vStageOut = Vec4(e.first() * gains[0], e.lane(1) * gains[1], square, square);
    outL = outR = m_vStageOut.first();
}

} // namespace QZ::DSP
