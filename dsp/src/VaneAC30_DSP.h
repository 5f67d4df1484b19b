// The DA Rir's kernel: an input triode, the brilliant channel's second stage
// with its bright boost, the treble and bass network, the normal channel from
// the input triode, a two-half phase splitter with the tone cut, a push-pull
// power stage whose shared cathode feeds back as bias and whose grids carry
// the tremolo, the output transformer, the speaker load and the mains supply.
// The input is the average of the two channels. Four times oversampled on the
// tube frame, with twelve ramped values.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

namespace QZ::DSP {

class VaneAC30 : public TubeKernel<VaneAC30, 3> {
public:
    static constexpr float c_fInputScale = 0.5f; // the rows carry 0.5: the average of both inputs

    enum eKnob {
        eNormalVolume,
        eBrilliantVolume,
        eTreble,
        eBass,
        eToneCut,
        eTremoloSpeed,
        eTremoloDepth,
        eHz,
        eVariac,
        eSag,
        eResponse,
        eBias
    };

    void setParamNormalVolume(float x) { setKnob(eNormalVolume, x); }
    void setParamBrilliantVolume(float x) { setKnob(eBrilliantVolume, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamToneCut(float x) { setKnob(eToneCut, x); }
    void setParamTremoloSpeed(float x) { setKnob(eTremoloSpeed, x); }
    void setParamTremoloDepth(float x) { setKnob(eTremoloDepth, x); }
    void setParamHz(bool on) { setKnob(eHz, on ? 1.0f : 0.0f); }
    void setParamVariac(float x) { setKnob(eVariac, x); }
    void setParamSag(float x) { setKnob(eSag, x); }
    void setParamResponse(float x) { setKnob(eResponse, x); }
    void setParamBias(float x) { setKnob(eBias, x); }

    // Tempo and position arrive but change nothing: the tremolo runs free.
    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }

    struct tModel {
        float fBassFactor = 0.0f;   // bB
        float fResponse = 0.0f;     // r
        float fSagOffset = 0.0f;    // sigma
        float fBiasFactor = 0.0f;   // kb
        float fTremoloSpeed = 0.0f; // Hz
        float fTremoloIncrement = 0.0f;
        float fTremoloDepth = 0.0f; // d, its sign that of the running half-wave
        float fTremoloPhase = 0.0f;
        bool bTremoloOn = false;
        float fSupplyCorner[4] = {}; // c0 .. c3 (c1 idle)
        float fToneKCorner[4] = {};
        float fToneGCorner[4] = {};
    };
    const tModel& model() const { return m_aModel; }
    const TubeStages& stages() const { return m_aStages; }
    float powerCathode() const { return m_vPowerState.first(); }

private:
    friend class TubeKernel<VaneAC30, 3>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    inline float subStep(float u, float noise, int /*row*/);
    inline float powerGridShift();

    void applySagRate();
    void applyToneCorners();

    TubeStages m_aStages; // input triode, brilliant stage, splitter halves
    PushPull m_aPower;
    Vec4 m_vNoise;
    Vec4 m_vToneCut;       // lanes 2, 3: the splitter halves' 587 Hz low-passes
    Vec4 m_vToneCutCorner;
    Vec4 m_vToneK, m_vToneG; // tone network states
    Vec4 m_vToneKCorner, m_vToneGCorner;
    Vec4 m_vPipeline;      // stage inputs computed in the previous step
    Vec4 m_vSplitCoupling; // lanes 0, 1: coupling into the power grids
    float m_fSplitCorner = 0.0f;
    Vec4 m_vPowerState;    // lane 0 the power cathode, lane 2 the transformer
    Vec4 m_vPowerCorner;
    Vec4 m_vSupply, m_vReciprocal; // N2, N3, V, V, as the last frame left them
    float m_fPowerReciprocal = 0.0f; // the reservoir's, every sub-step
    float m_aFixedToneCorner[8] = {}; // K then G corners that follow the rate
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneAC30_DSP.cpp).
extern template void TubeKernel<VaneAC30, 3>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
