#include "dsp/src/Zedavedo_DSP.h"

namespace QZ::DSP {

void Zedavedo::initModel()
{
    m_aPreCoeff.fill(0.0f);
    m_aPostCoeff.fill(0.0f);
}

void Zedavedo::applyRates()
{
    m_fCornerFactor = OnePole::cornerFactor(1.0f / rates().fSampleRate);
    m_aPreCoeff[1] = OnePole::coeff(20.6f, m_fCornerFactor);
    m_aPreCoeff[2] = OnePole::coeff(4.6f, m_fCornerFactor);
    m_aPostCoeff[0] = OnePole::coeff(8.0f, m_fCornerFactor);
}

// The Bright corner: note 40 Bright + 130 - 40 Drive, so raising Drive
// darkens the clipped signal and Bright brightens it.
void Zedavedo::applyBright()
{
    m_aPostCoeff[1] = coeff(40.0f * knob(eBright) + 130.0f - 40.0f * knob(eDrive));
}

void Zedavedo::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume))
        m_aRamp.setTarget(2, 0.447f * knob(eVolume));
    if (isChanged(changed, eTone)) {
        const float x = knob(eTone);
        m_aPostCoeff[2] = coeff(45.0f * x * x + 67.0f); // 392 Hz .. 5274 Hz
    }
    if (isChanged(changed, eDrive))
        m_aRamp.setTarget(0, 4.0f * ExpTable::getGainFromDB(20.0f * knob(eDrive) + 35.2f)); // 230.2 .. 2301.8
    if (isChanged(changed, eDrive) || isChanged(changed, eBright))
        applyBright();
    if (isChanged(changed, eBass))
        m_aPreCoeff[0] = coeff(114.0f - 80.0f * knob(eBass)); // 5920 Hz .. 58.3 Hz
    if (isChanged(changed, eClean))
        m_aRamp.setTarget(1, 0.5f * ExpTable::getGainFromDB(40.0f * knob(eClean) - 13.0f)); // -13 dB .. +27 dB, halved
}

void Zedavedo::applyResume()
{
    m_aShaper.clear();
    m_vPreIn = Vec4::zero();
    m_vPreState = Vec4::zero();
    m_vCleanDelay = Vec4::zero();
    m_vPostState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

void Zedavedo::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 e = OnePole::highPass(m_vPreState, m_vPreIn.withLane(1, l + r), m_aPreCoeff.get());
    // Drive stage input, clean signal, output stage signal.
    alignas(16) float s[4];
    (m_aRamp.current(0) * e).store(s);
    // The clean signal walks lanes 3, 2, 0, 1: lane 1 then holds the one of
    // three samples before.
    alignas(16) float clean[4];
    m_vCleanDelay.store(clean);
    m_vCleanDelay = Vec4(clean[2], clean[0], clean[3], s[1]);
    const float z = m_aShaper.process(s[0]);
    // Lamp envelope of the squared drive input, Bright low-pass of the shaped
    // signal, Tone low-pass of the output stage.
    OnePole::lowPass(m_vPostState, Vec4(s[0] * s[0], z, s[2], s[2]), m_aPostCoeff.get());
    const float mix = clean[0] + m_vPostState.lane(1);
    const float sum = e.lane(1);
    m_vPreIn = Vec4(sum, sum, mix, mix);
    outL = outR = m_vPostState.lane(2);
}

} // namespace QZ::DSP
