#include "dsp/src/Cat_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Curve 21's value at its centre entry, the clipper's output at rest, and the
// DC blocker's state that goes with it.
constexpr float c_fCatRestOutput = 0.0108567998f;
constexpr float c_fCatRestBlocker = 0.0108559001f;

} // namespace

void Cat::initModel()
{
    m_aOnePoleCoeff.fill(0.0f);
    m_aBandFreq.fill(0.0f);
    m_aBandDamping.fill(1.0f);
    m_aBandDamping[0] = 0.46f;
    m_aRamp.setCurrentLane(0, c_fClipScale);
    m_aRamp.setTargetOnly(0, c_fClipScale);
}

void Cat::applyRates()
{
    m_fCornerFactor = OnePole::c_fTwoPi / rates().fSampleRate;
    m_aOnePoleCoeff[2] = coeff(-2.0f); // 7.2838 Hz
    m_aOnePoleCoeff[3] = coeff(0.0f);  // 8.1758 Hz
}

// -40 dB .. 0 dB less the table's gain of -40 dB (0.01), scaled: exactly 0
// at 0, 0.45185 at 1.
float Cat::volumeGain() const
{
    return 0.45641312f * (ExpTable::getGainFromDB(40.0f * knob(eVolume) - 40.0f) - ExpTable::getGainFromDB(-40.0f));
}

// The Balls branch's weight: -0.99 at 0, 0 at 0.5, 99 at 1.
float Cat::ballsFactor() const
{
    return ExpTable::getGainFromDB(80.0f * knob(eBalls) - 40.0f) - 1.0f;
}

// Distortion s = sqrt(x) narrows the gain stage's band (damping 2 - 2A) and
// moves it down by 67 semitones at full drive; Tone moves it up by two
// octaves. The band gain is normalised by the damping.
void Cat::applyGainStage()
{
    const float s = std::sqrt(clampUnit(knob(eDistortion)));
    const float a = 1.08f * s - 0.43f;
    const float drive = a > 0.0f ? a : 0.0f;
    const float damping = 2.0f - 2.0f * drive;
    const float limit = 0.293f * drive * (drive + 1.3075f) + 0.7352f;
    const float toneNote = 24.0f * knob(eTone) + 128.0f;
    m_aBandDamping[1] = damping;
    m_aBandFreq[1] = coeff(toneNote - 67.0f * s, limit);
    m_aRamp.setTarget(1, (ExpTable::getValue(597.947f * s + 1200.0f) - 1.0f) * damping * c_fClipScale);
}

void Cat::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eVolume) || isChanged(changed, eBalls)) {
        const float volume = volumeGain();
        m_aRamp.setTargetOnly(2, volume);
        m_aRamp.setTargetOnly(3, volume * ballsFactor());
        m_aRamp.requestStart();
    }
    if (isChanged(changed, eDistortion) || isChanged(changed, eTone))
        applyGainStage();
    if (isChanged(changed, eFilter))
        m_aBandFreq[2] = coeff(135.0f - 60.0f * knob(eFilter)); // 19912 Hz .. 622.25 Hz
    if (isChanged(changed, eBass)) {
        const float x = (1.0f - knob(eBass)) * 4.93f;
        m_aOnePoleCoeff[1] = coeff(x * x * x - 5.0f); // 6208 Hz .. 6.12 Hz
    }
    if (isChanged(changed, eBalls)) {
        const float level = 80.0f * knob(eBalls) - 40.0f;
        m_aBandFreq[3] = coeff(level >= 0.0f ? 43.0f - level : 43.0f); // 98 Hz up to 0.5, 9.72 Hz at 1
    }
    if (isChanged(changed, eTreble))
        m_aBandFreq[0] = coeff(60.0f * knob(eTreble) + 70.0f, 1.2039047f); // 466.16 Hz .. 14917 Hz
}

// The clipper's DC offset is preloaded, so that a silent input starts without
// a step; the clip scale keeps its value, the other gains fade in.
void Cat::applyResume()
{
    m_aShaper.clear(c_fCatRestOutput);
    m_vStageIn = Vec4(0.0f, 0.0f, c_fCatRestOutput, 0.0f);
    m_vOnePoleState = Vec4(0.0f, 0.0f, c_fCatRestBlocker, 0.0f);
    m_vBand = Vec4::zero();
    m_vLow = Vec4::zero();
    for (int lane = 1; lane < 4; ++lane)
        m_aRamp.setCurrentLane(lane, 0.0f);
}

} // namespace QZ::DSP
