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

} // namespace QZ::DSP
