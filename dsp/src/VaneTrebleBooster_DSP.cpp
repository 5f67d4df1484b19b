#include "dsp/src/VaneTrebleBooster_DSP.h"

#include <xmmintrin.h>

namespace QZ::DSP {

void VaneTrebleBooster::applyKnobs(uint32_t changed)
{
    if (isChanged(changed, eBoost)) {
        const float x = knob(eBoost);
        const float highPass = coeff(80.0f * x + 20.0f);
        const float gain = ExpTable::getValue(1200.0f + 398.63135f * x); // 40 x dB
        m_aRamp.setTargetOnly(4, highPass);
        m_aRamp.setTargetOnly(5, highPass);
        m_aRamp.setTargetOnly(2, gain);
        m_aRamp.setTargetOnly(3, gain);
        m_aRamp.requestStart();
    }
    if (isChanged(changed, eBright)) {
        const float lowPass = coeff(50.0f * knob(eBright) + 80.0f);
        m_aRamp.setTargetOnly(6, lowPass);
        m_aRamp.setTargetOnly(7, lowPass);
        m_aRamp.requestStart();
    }
}

// Gain and corners sweep up from 0 over the ramp.
void VaneTrebleBooster::applyResume()
{
    m_vInput = Vec4::zero();
    m_vState = Vec4::zero();
    m_aRamp.setCurrent(0.0f);
}

void VaneTrebleBooster::processFrame(float l, float r, float& outL, float& outR)
{
    const __m128 x = m_vInput.get();
    const Vec4 in = _mm_shuffle_ps(_mm_unpacklo_ps(_mm_set_ss(l), _mm_set_ss(r)), x, _MM_SHUFFLE(3, 2, 1, 0));
    m_aRamp.advance();
    const Vec4 d = in - m_vState;
    const __m128 dv = d.get();
    m_vInput = _mm_movelh_ps(dv, dv); // the two high-pass outputs, kept for the next sample
    m_vState += m_aRamp.current(1) * d;
    alignas(16) float out[4];
    (m_aRamp.current(0) * m_vState).store(out);
    outL = out[2];
    outR = out[3];
}

} // namespace QZ::DSP
