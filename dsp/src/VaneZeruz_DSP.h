// The Zeruz Amp's kernel: a first triode, the bright and warm volume network,
// a second triode into a cathode follower, the bass/mid/treble tone stack
// with the presence-weighted feedback from the speaker, a two-sided phase
// splitter, a push-pull power stage into the speaker load, and the mains
// supply with sag and ripple. Four times oversampled on the tube frame.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

namespace QZ::DSP {

class VaneZeruz : public TubeKernel<VaneZeruz> {
public:
    enum eKnob { eVolume1, eVolume2, eBass, eMid, eTreble, ePresence, eHz, eVariac, eSag, eResponse, eBias };

    // v is the parameter's normalised value 0..1.
    void setParamVolume1(float v) { setKnob(eVolume1, v); } // bright channel
    void setParamVolume2(float v) { setKnob(eVolume2, v); } // warm channel
    void setParamBass(float v) { setKnob(eBass, v); }
    void setParamMid(float v) { setKnob(eMid, v); }
    void setParamTreble(float v) { setKnob(eTreble, v); }
    void setParamPresence(float v) { setKnob(ePresence, v); }
    void setParamHz(bool sixty) { setKnob(eHz, sixty ? 1.0f : 0.0f); }
    void setParamVariac(float v) { setKnob(eVariac, v); }
    void setParamSag(float v) { setKnob(eSag, v); }
    void setParamResponse(float v) { setKnob(eResponse, v); }
    void setParamBias(float v) { setKnob(eBias, v); }

    // Values the knobs set, for inspection.
    struct tModel {
        float fBiasFactor = 0.0f;   // b
        float fResponse = 0.0f;     // semitones
        float fSagOffset = 0.0f;    // dB
        float fBassShape = 0.0f;    // q
        float fBassHighPass = 0.0f; // coefficient of the bass high-pass
        float fBassLowPass = 0.0f;  // coefficient of the bass low-pass
        float fSupplyCorner[4] = {};
    };
    const tModel& model() const { return m_aModel; }
    float gridBias() const { return m_aPower.fGridBias; }
    const TubeStages& stages() const { return m_aStages; }

private:
    friend class TubeKernel<VaneZeruz>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    inline float subStep(float u, float noise, int /*row*/);

    void applyGridBias();
    void applySagRate();
    void applyToneCorners();

    TubeStages m_aStages;  // lanes: first triode, second triode, splitter a, splitter b
    PushPull m_aPower;
    Vec4 m_vNoise;         // noise amplitude per stage input
    Vec4 m_vH1, m_vH2;     // tone and feedback network states
    Vec4 m_vH1Corner, m_vH2Corner;
    Vec4 m_vPowerCoupling; // lanes 0 and 1: the splitter-to-power coupling states
    float m_fPowerCorner = 0.0f;
    float m_fFirstStage = 0.0f; // the coupled first-stage output of the previous step
    float m_fFeedback = 0.0f;   // the low-passed speaker-load output
    float m_fFeedbackCorner = 0.0f;
    Vec4 m_vSupply, m_vReciprocal; // stage supplies: N3, N2, N1, N1
    float m_fPowerReciprocal = 0.0f;
    float m_aFixedToneCorner[8] = {}; // the H1 then H2 corners that follow the rate
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneZeruz_DSP.cpp).
extern template void TubeKernel<VaneZeruz>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
