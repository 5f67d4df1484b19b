// The Gain Booster's kernel: both channels, kept apart, raised by 0 to 30 dB
// (ramped over 20 ms) and held within +-10.0001 (+20 dB).
//
//   smoother lanes: 0 left gain, 1 right gain, 2 and 3 nothing
#pragma once

#include "dsp/src/DriveKernel_DSP.h"

namespace QZ::DSP {

class GainBoost : public DriveKernel<GainBoost> {
public:
    enum eKnob { eBoost };

    void setParamGain(float x) { setKnob(eBoost, x); }

    // For inspection: the output ceiling.
    float limit() const { return m_fLimit; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates() {}
    void applyKnobs(uint32_t changed);
    void applyResume() { m_aRamp.setCurrent(0.0f); }
    void processFrame(float l, float r, float& outL, float& outR);

    float m_fLimit = 0.0f;
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void GainBoost::processFrame(float l, float r, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 g = m_aRamp.current(0);
    const Vec4 y = Vec4::clamp(Vec4(l, r, 0.0f, 0.0f) * g, Vec4(-m_fLimit), Vec4(m_fLimit));
    outL = y.lane(0);
    outR = y.lane(1);
}

} // namespace QZ::DSP
