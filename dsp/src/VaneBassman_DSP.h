// The Videdavu's kernel: an input triode, the bright and normal volumes (the
// bright one with its bright-capacitor boost), a second triode, the bass,
// middle and treble stack, a two-half phase splitter that also takes the
// negative feedback from the speaker through the presence network, a
// fixed-bias push-pull stage whose grid bias follows the mains voltage, the
// speaker load and the mains supply. Four times oversampled on the tube frame.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

namespace QZ::DSP {

class VaneBassman : public TubeKernel<VaneBassman> {
public:
    enum eKnob { eVolBright, eVolNormal, eBass, eMid, eTreble, ePresence, eHz, eVariac, eSag, eResponse, eBias };

    void setParamVolBright(float x) { setKnob(eVolBright, x); }
    void setParamVolNormal(float x) { setKnob(eVolNormal, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamPresence(float x) { setKnob(ePresence, x); }
    void setParamHz(bool on) { setKnob(eHz, on ? 1.0f : 0.0f); }
    void setParamVariac(float x) { setKnob(eVariac, x); }
    void setParamSag(float x) { setKnob(eSag, x); }
    void setParamResponse(float x) { setKnob(eResponse, x); }
    void setParamBias(float x) { setKnob(eBias, x); }

    // Cabinet types whose load gets a reduced section gain.
    static constexpr int c_iBassCabinet = 16;   // "1x15 BASS-WR"
    static constexpr int c_iFirstRotator = 21;  // "ROTATOR HORN CLS" .. "ROTATOR BASS OPN"
    static constexpr int c_iLastRotator = 24;

    struct tModel {
        float fBass = 0.0f;   // b
        float fMiddle = 0.0f; // m
        float fTreble = 0.0f; // theta
        float fBiasFactor = 0.0f;
        float fResponse = 0.0f;
        float fSagOffset = 0.0f;
        float fFeedbackCorner = 0.0f;
        float fSupplyCorner[4] = {};
        float fToneKCorner[4] = {};
        float fToneGCorner[4] = {};
    };
    const tModel& model() const { return m_aModel; }
    float gridBias() const { return m_aPower.fGridBias; }
    const TubeStages& stages() const { return m_aStages; }

private:
    friend class TubeKernel<VaneBassman>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    inline float subStep(float u, float noise, int /*row*/);

    void applyToneWeights();
    void applyGridBias();
    void applySagRate();

    TubeStages m_aStages; // input triode, second triode, splitter halves
    PushPull m_aPower;
    Vec4 m_vNoise;
    Vec4 m_vToneK, m_vToneG;
    Vec4 m_vToneKCorner, m_vToneGCorner;
    Vec4 m_vSplitCoupling;
    float m_fSplitCorner = 0.0f;
    float m_fFeedback = 0.0f; // the low-passed speaker-load output
    Vec4 m_vSupply, m_vReciprocal; // N2, N2, N1, N1
    float m_fPowerReciprocal = 0.0f;
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneBassman_DSP.cpp).
extern template void TubeKernel<VaneBassman>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
