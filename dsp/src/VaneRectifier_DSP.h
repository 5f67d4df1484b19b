// The Vezavadez Amp's kernel: four preamplifier stages, a tone and level
// network whose corners and levels follow the voicing mode (Clean, Raw,
// Vintage, Modern), a negative-feedback network with the presence control, a
// two-sided phase inverter on two curves, a push-pull power stage, the
// speaker load and a supply whose choke-input filter feeds the stages. Four
// times oversampled on the tube frame.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

namespace QZ::DSP {

class VaneRectifier : public TubeKernel<VaneRectifier, 2, eCornerFactor::eTwoPiOverRate> {
public:
    enum eKnob { eMaster, eGain, eBass, eMid, eTreble, ePresence, eVariac, eSag, eResponse, eMode, eBias, eHz };
    enum eMode { eClean = 0, eRaw = 1, eVintage = 2, eModern = 3 };

    void setParamMaster(float x) { setKnob(eMaster, x); }
    void setParamGain(float x) { setKnob(eGain, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamPresence(float x) { setKnob(ePresence, x); }
    void setParamVariac(float x) { setKnob(eVariac, x); }
    void setParamSag(float x) { setKnob(eSag, x); }
    void setParamResponse(float x) { setKnob(eResponse, x); }
    // 0 Clean, 1 Raw, 2 Vintage, 3 Modern; other numbers are ignored.
    void setParamMode(int mode);
    void setParamBias(float x) { setKnob(eBias, x); }
    void setParamHz(bool on) { setKnob(eHz, on ? 1.0f : 0.0f); }

    struct tModel {
        int32_t iMode = -1; // none until a mode is set
        float fMaster = 0.0f;    // Gm
        float fDrive = 0.0f;     // Gg
        float fLowDrive = 0.0f;  // Lg
        float fMid = 0.0f;       // Md
        float fTrebleFactor = 0.0f; // Tf
        float fTrebleCurve = 0.0f;  // Tc
        float fPresence = 0.0f;     // Pa
        float fPresenceScale = 1.0f; // Pb
        float fFeedbackDirect = 1.0f; // Fd
        float fFeedbackLow = 0.0f;    // Fl
        float fBassCorner = 0.0f;
        float fModeLevel = 1.0f;      // Lm
        float fModeOutput = 0.0f;     // Om
        float fToneCornerE = 0.0f;
        float fToneCornerD = 0.0f;
        float fBiasFollower = 0.0f;   // k
        float fFeedbackWeight = 0.0f; // q
        float fCabinetLevel = 1.0f;   // Kc
        float fBiasFactor = 1.0f;
        float fSupplyCorner[3] = {};
    };
    const tModel& model() const { return m_aModel; }
    float gridBias() const { return m_aPower.fGridBias; }
    const TubeStages& stages() const { return m_aStages; }
    const TubeStages& inverter() const { return m_aInverter; }
    static constexpr float c_fOutputFollower = 0.309609f; // freq(73) x 0.00027924444 at every rate

private:
    friend class TubeKernel<VaneRectifier, 2, eCornerFactor::eTwoPiOverRate>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    inline float subStep(float u, float noise, int /*row*/);

    void applyAmp(); // the ramp targets of the tone and level network
    void applyGridBias();
    void applyCorners();

    TubeStages m_aStages;   // four preamplifier stages
    TubeStages m_aInverter; // lanes 2 and 3: the phase inverter's sides
    PushPull m_aPower;
    Vec4 m_vNoise;
    Vec4 m_vTone;           // T: the network's outputs of the previous step
    Vec4 m_vFilter1, m_vFilter2; // H1, H2
    Vec4 m_vFilter1Corner, m_vFilter2Corner;
    Vec4 m_vInverterCoupling; // C3: output coupling of the inverter's sides (lanes 0 and 1)
    float m_fInverterCorner = 0.0f;
    float m_fFeedbackLow1 = 0.0f; // P1
    float m_fFeedbackLow2 = 0.0f; // P2
    float m_fFeedbackCorner1 = 0.0f;
    float m_fFeedbackCorner2 = 0.0f;
    float m_fFollower = 0.0f; // O
    float m_fFeedbackGain = 0.0f; // the drive per unit of the follower's high-pass
    Vec4 m_vSupply, m_vReciprocal; // V1, N2, N2, N1
    float m_fPowerReciprocal = 0.0f;
    float m_aFixedCorner[12] = {};
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneRectifier_DSP.cpp).
extern template void TubeKernel<VaneRectifier, 2, eCornerFactor::eTwoPiOverRate>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
