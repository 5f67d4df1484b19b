// The eight-band graphic equaliser: eight peaking bands whose centres lie
// evenly on the note scale between a lowest and a highest centre, each
// boosting or cutting by up to the gain range, then the output volume.
//
// Band k spans the edge notes e(k) .. e(k+1) with e(k) = min + (max - min)
// (2k - 1)/14: the lowest and highest centres are the outer bands' middles.
// Its analog prototype (s^2 + 2 beta s + w0^2)/(s^2 + 2 alpha s + w0^2) has
// w0^2 = w_lo w_hi (the geometric centre), alpha = (w_hi - w_lo)/(2 sqrt(A)),
// beta = A alpha with A the band's linear gain: A at w0, 1 at 0 and infinity;
// alpha or beta above w0 gives real poles or zeros. The bilinear transform
// without prewarping (K = 2 fs) maps each root r to (K + r)/(K - r); the
// sections run normalised and the product of their DC-restoring scales times
// the volume is the output gain, so the DC gain is the volume.
//
// Processing: the bands are paired (0,1), (2,3), (4,5), (6,7) in four vector
// stages; lanes 2, 3 run the odd bands on the new frame, lanes 0, 1 the even
// bands on the odd chain's output of the frame before: one sample of latency.
//
// Ramp lanes (nine vectors): vector 2m holds [pole sum, -zero sum] of band 2m
// in lanes 0, 1 and of band 2m+1 in lanes 2, 3; vector 2m+1 likewise
// [-pole product, zero product]; vector 8 the output gain [g, g, 0, 0].
#pragma once

#include "dsp/src/EQKernel_DSP.h"
#include "dsp/src/EQResponse_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class EQ_Graphic : public EQKernel<EQ_Graphic, 9, 12> {
    friend class EQKernel<EQ_Graphic, 9, 12>;

public:
    static constexpr int kBands = 8;
    static constexpr int kEdges = kBands + 1;

    // Lowest centre note 40, highest 100, gain range 10 dB, every band flat,
    // silent (volume gain 0) until the volume arrives.
    bool init() override;

    void setGain(int band, float x); // band 0..7: 2x - 1 of the gain range
    void setGainRange(float x);      // 29x + 1 dB
    void setPitchMin(float x);       // lowest centre, note 55x + 20 (26 .. 622 Hz)
    void setPitchMax(float x);       // highest centre, note 45x + 85 (1109 Hz .. 14.9 kHz)
    void setVolume(float x);         // 40x - 20 dB

    // One value per column (see EQResponse), +-gain range over the height;
    // the curve flag is cleared first when clearDirty is set.
    void getFilterCurve(unsigned* rows, unsigned width, unsigned height, bool clearDirty);
    // columns[0 .. 8]: the band edges on the curve's axis, each within
    // 0 .. width; band k covers columns[k] up to columns[k + 1]. Clears the
    // bounds flag first when clearDirty is set.
    void getBandBounds(unsigned* columns, unsigned width, bool clearDirty);
    // Raised when the band edges move ("Min Freq", "Max Freq").
    bool getBandBoundsDirty() const { return m_aBoundsDirty.isRaised(); }

    // in[0], in[1] to out[0], out[1]; in place allowed.
    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);

    static void getRangeString(float x, std::string& text); // "%5.1fdB" of 29x + 1
    static void getPMinString(float x, std::string& text);  // "%4.0f Hz"
    static void getPMaxString(float x, std::string& text);  // "%4.0f Hz"

    static float lowestCentre(float x) { return 55.0f * x + 20.0f; }  // note number
    static float highestCentre(float x) { return 45.0f * x + 85.0f; } // note number

private:
    enum eValue { eVolume, ePitchMin, ePitchMax, eRange, eBand0 };

    void edgeNotes(float notes[kEdges]) const;
    tAnalogSection bandSection(int band, const float edgeNotes[kEdges]) const;
    void design(uint32_t changed);
    void designBand(int band, const float edgeNotes[kEdges]);
    void restart();

    float m_fBandScale[kBands]; // audio thread: each section's DC-restoring factor
    Vec4 m_vCarry;              // lanes 2, 3: the odd chain's output of the frame before
    Vec4 m_vState1[4];
    Vec4 m_vState2[4];
    EQChangeFlag m_aBoundsDirty;
};

} // namespace QZ::DSP
