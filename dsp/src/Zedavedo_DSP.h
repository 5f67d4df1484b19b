// The Zedavedo: a diode-clipping overdrive. The mono sum is high-passed at
// 20.6 Hz, high-passed again at the Bass corner and driven by 35.2 to 55.2 dB
// (times 4) into curve 0 at four times the rate; the clipped signal is
// low-passed at the Bright corner, the clean input is mixed under it, and the
// mix is high-passed at 4.6 Hz, scaled by Volume and low-passed at the Tone
// corner. Both outputs carry the result.
//
// The filters run as a pipeline across the four lanes of one vector: each
// later stage works on what the stage before it gave one sample earlier.
//
//   smoother lanes:   0 drive gain, 1 clean gain, 2 volume, 3 nothing
//   pre filters:      0 Bass high-pass, 1 20.6 Hz high-pass, 2 4.6 Hz high-pass
//   post filters:     0 lamp envelope (8 Hz), 1 Bright low-pass, 2 Tone low-pass
#pragma once

#include "dsp/src/DriveKernel_DSP.h"
#include "dsp/src/OversampledShaper_DSP.h"

namespace QZ::DSP {

class Zedavedo : public DriveKernel<Zedavedo> {
public:
    enum eKnob { eVolume, eTone, eDrive, eBass, eClean, eBright };

    static constexpr int c_iCurve = 0;      // s_diodeclippingTS9, 0 at entry 128
    static constexpr float c_fBias = 128.0f;
    // The lamp lights from an envelope of 15.42 and is full at 77.1.
    static constexpr float c_fLampScale = 0.016212711f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamTone(float x) { setKnob(eTone, x); }
    void setParamDrive(float x) { setKnob(eDrive, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamBright(float x) { setKnob(eBright, x); }
    void setParamClean(float x) { setKnob(eClean, x); }

    // For inspection.
    const tLanes& preCoeff() const { return m_aPreCoeff; }
    const tLanes& postCoeff() const { return m_aPostCoeff; }

private:
    friend DriveKernel;

    void initModel();
    void applyRates();
    void applyKnobs(uint32_t changed);
    void applyResume();
    void processFrame(float l, float r, float& outL, float& outR);
    float lampLevel() const { return c_fLampScale * m_vPostState.lane(0); }

    void applyBright();

    tLanes m_aPreCoeff;
    tLanes m_aPostCoeff;
    OversampledShaper m_aShaper{driveCurve(c_iCurve), c_fBias};
    Vec4 m_vPreIn;      // lane 0 the Bass input, 1 the input sum, 2 and 3 the mix
    Vec4 m_vPreState;
    Vec4 m_vCleanDelay; // the clean signal walks lanes 3, 2, 0, 1
    Vec4 m_vPostState;  // lane 2 is the output
};

// In the header, so that the drive kernels' flattened buffer loop compiles
// it in (see DriveKernel_DSP.h).
inline void Zedavedo::processFrame(float l, float r, float& outL, float& outR)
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
