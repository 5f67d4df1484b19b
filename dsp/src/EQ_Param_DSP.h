// The parametric equaliser: two peaking bands in series and the output
// volume, both bands of both channels in one four-lane biquad step per
// sample (lanes: band 1 left, band 1 right, band 2 left, band 2 right). Band
// 2 filters the new input while band 1 filters band 2's output of the sample
// before, so the output lags the input by exactly one sample.
//
// A band is the analog peaking filter (s^2 + 2c s + w0^2)/(s^2 + 2a s + w0^2)
// with w0 = 2 pi f, a = (w0 b - w0/b)/(2 sqrt(g)), c = g a: gain g at w0, 1
// far from it, band edges w0/b and w0 b. The bilinear transform without
// prewarp, x = w0/(2 fs), k = 2a/w0, gives
//   b0 = 1 + x^2 + g k x, b1 = 2(x^2 - 1), b2 = 1 + x^2 - g k x
//   a0 = 1 + x^2 + k x,   a1 = 2(x^2 - 1), a2 = 1 + x^2 - k x,
// so the digital peak lies at (fs/pi) atan(pi f/fs). The sections run with
// b0 taken out; volume x (b0/a0 of both bands) scales the output.
//
// Ramp lanes: vector A = [x1, x2, k1, k2], vector B = [volume, volume, g1,
// g2]. While a ramp runs the coefficients are rebuilt every sample.
#pragma once

#include "dsp/src/EQKernel_DSP.h"
#include "dsp/src/EQResponse_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class EQ_Param : public EQKernel<EQ_Param, 2, 7> {
    friend class EQKernel<EQ_Param, 2, 7>;

public:
    // Real values as stored; silent (volume gain 0) until the volume arrives.
    bool init() override;

    void setVolume(float x);      // 40x - 20 dB
    void setFreq_1(float x);      // 20 Hz x 1000^x
    void setFreq_2(float x);
    void setGain_1(float x);      // 40x - 20 dB
    void setGain_2(float x);
    void setBandwidth_1(float x); // edge ratio 10^((5.9x + 0.1)/20)
    void setBandwidth_2(float x);

    // One value per column (see EQResponse), +-20 dB over the height; the
    // curve flag is cleared first when clearDirty is set.
    void getFilterCurve(unsigned* out, unsigned width, unsigned height, bool clearDirty);

    // in[0], in[1] to out[0], out[1]; in place allowed; nothing for n < 1.
    void processBuffer(const float* const* in, float** out, int n);
    void processSample(float left, float right, float& outLeft, float& outRight);

    static void getGainString(float x, std::string& text) { getVolumeString(x, text); }
    static void getFrequencyString(float x, std::string& text); // "%4.0f Hz"

    static float bandFrequency(float x); // Hz for a "Freq" setting
    // The lowest frequency the filters are designed for at a sample rate:
    // 0 up to 96 kHz, 25 Hz up to 192 kHz, 50 Hz above.
    static float designFloor(float sampleRate);

private:
    enum eValue { eVolume, eFreq1, eGain1, eWidth1, eFreq2, eGain2, eWidth2 };
    static constexpr int kBandValues = 3; // frequency, gain, bandwidth

    // The filter's coefficients for the lanes A and B.
    struct tCoefficients {
        Vec4 vNegA1, vB1, vNegA2, vB2; // -a1/a0, b1/b0, -a2/a0, b2/b0
        Vec4 vOutputGain;              // lanes 0, 1: volume x both b0/a0
    };
    static tCoefficients coefficients(Vec4 a, Vec4 b);

    tAnalogSection bandSection(int band) const;
    void design(uint32_t changed);
    void restart();
    void afterTick(RampClock::eEvent event);
    void setBand(int band, int value, float real);

    template <bool Ramping>
    void run(const float* const* in, float** out, int n);
    Vec4 step(Vec4 input, const tCoefficients& c);

    tCoefficients m_aCoefficients;
    Vec4 m_vCarry; // lanes 2, 3: band 2's output of the sample before
    Vec4 m_vState1;
    Vec4 m_vState2;
    bool m_bRamping = false;
};

} // namespace QZ::DSP
