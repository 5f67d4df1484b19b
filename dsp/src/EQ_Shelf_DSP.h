// The shelving equaliser: a first-order low shelf and a first-order high
// shelf merged into one second-order section, then the output volume, on
// both channels (lanes 0 and 1 of one vector). No latency.
//
// Analog prototype, in hertz: H(s) = g2 (s - z1)(s - z2) / ((s - p1)(s - p2))
// with p1 = -f1/sqrt(g1), z1 = -f1 sqrt(g1) (the low shelf: g1 at DC, 1 far
// above f1) and p2 = -f2 sqrt(g2), z2 = -f2/sqrt(g2) (with the factor g2: 1 at
// DC, g2 far above f2). The bilinear transform without prewarping (L = fs/pi)
// maps each root r to (L + r)/(L - r); the section runs normalised
//   w[n] = x[n] + c2 x[n-1] + c3 x[n-2] + c0 w[n-1] + c1 w[n-2]
// and is scaled by K x volume, where K makes it equal the prototype at DC.
//
// Ramp lanes: vector 0 the coefficients [c0, c1, c2, c3], vector 1 the output
// gains [left, right, 0, 0] = volume x K.
#pragma once

#include "dsp/src/EQKernel_DSP.h"
#include "dsp/src/EQResponse_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class EQ_Shelf : public EQKernel<EQ_Shelf, 2, 5> {
    friend class EQKernel<EQ_Shelf, 2, 5>;

public:
    // Real values as stored; silent (volume gain 0) until the volume arrives.
    bool init() override;

    void setVolume(float x); // 40x - 20 dB
    void setGain_1(float x); // low shelf, 40x - 20 dB
    void setGain_2(float x); // high shelf, 40x - 20 dB
    void setFreq_1(float x); // low corner, 40 x 50^x Hz (40 Hz .. 2 kHz)
    void setFreq_2(float x); // high corner, 200 x 50^x Hz (200 Hz .. 10 kHz)

    // One value per column (see EQResponse), +-20 dB over the height; the
    // curve flag is cleared first when clearDirty is set.
    void getFilterCurve(unsigned* out, unsigned width, unsigned height, bool clearDirty);

    // in[0], in[1] to out[0], out[1]; in place allowed.
    void processBuffer(const float* const* in, float** out, int frames);

    static void getGainString(float x, std::string& text) { getVolumeString(x, text); }
    static void getFrequency1String(float x, std::string& text); // "%4.0f Hz"
    static void getFrequency2String(float x, std::string& text); // "%4.0f Hz"

    static float lowCorner(float x);  // Hz for a "Lo Freq" setting
    static float highCorner(float x); // Hz for a "Hi Freq" setting

private:
    enum eValue { eVolume, eFreq1, eGain1, eFreq2, eGain2 };
    struct tRoots {
        double p1, p2, z1, z2; // Hz, all real and negative
    };

    tRoots roots() const;
    void design(uint32_t changed);
    void restart();

    Vec4 m_vState1;
    Vec4 m_vState2;
};

} // namespace QZ::DSP
