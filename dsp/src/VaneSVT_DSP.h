// The DadiZO's kernel: a tube bass preamplifier of three stages, each with its
// own bias feedback, joined by the bright link, the tone mix with the "Ultra
// Hi" shelf, the "Ultra Lo" network and the drive boost; four times
// oversampled on the tube frame. After decimation a cascade of second-order
// sections runs at the input rate (bass/treble shelf, treble bypass, mid peak
// and the nine bands of the graphic equaliser, their coefficients ramped per
// frame), then the speaker load as a post-filter.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

#include <complex>

namespace QZ::DSP {

class VaneSVT : public TubeKernel<VaneSVT, 2> {
public:
    static constexpr int c_iBands = 9;
    static constexpr int c_iSections = 12;

    // Knobs in the order of the component's parameters.
    enum eKnob {
        eVolume,
        eGain,
        eDrive,
        eBass,
        eMid,
        eMidFreq,
        eTreble,
        eUltraLo,
        eBright,
        eUltraHi,
        eGraphicOn,
        eBand0, // 40 Hz .. 10 kHz: eBand0 + k
        eGraphicVolume = eBand0 + c_iBands
    };

    // The interpolation rows carry a factor 0.735.
    static constexpr float c_fInputScale = 0.735f;

    void setParamVolume(float x) { setKnob(eVolume, x); }
    void setParamGain(float x) { setKnob(eGain, x); }
    void setParamDrive(float x) { setKnob(eDrive, x); }
    void setParamBass(float x) { setKnob(eBass, x); }
    void setParamMid(float x) { setKnob(eMid, x); }
    void setParamMidFreq(float x) { setKnob(eMidFreq, x); }
    void setParamTreble(float x) { setKnob(eTreble, x); }
    void setParamUltraLo(bool on) { setKnob(eUltraLo, on ? 1.0f : 0.0f); }
    void setParamBright(bool on) { setKnob(eBright, on ? 1.0f : 0.0f); }
    void setParamUltraHi(bool on) { setKnob(eUltraHi, on ? 1.0f : 0.0f); }
    void setParamGraphicOn(bool on) { setKnob(eGraphicOn, on ? 1.0f : 0.0f); }
    void setParamGraphic40Hz(float x) { setKnob(eBand0 + 0, x); }
    void setParamGraphic90Hz(float x) { setKnob(eBand0 + 1, x); }
    void setParamGraphic180Hz(float x) { setKnob(eBand0 + 2, x); }
    void setParamGraphic300Hz(float x) { setKnob(eBand0 + 3, x); }
    void setParamGraphic500Hz(float x) { setKnob(eBand0 + 4, x); }
    void setParamGraphic1kHz(float x) { setKnob(eBand0 + 5, x); }
    void setParamGraphic2kHz(float x) { setKnob(eBand0 + 6, x); }
    void setParamGraphic4kHz(float x) { setKnob(eBand0 + 7, x); }
    void setParamGraphic10kHz(float x) { setKnob(eBand0 + 8, x); }
    void setParamGraphicVolume(float x) { setKnob(eGraphicVolume, x); }

    // One second-order section y = e + s1, s1 <- b y + a e + s2,
    // s2 <- c y + d e, and the gain taken out of it.
    struct tSection {
        float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
        double gain = 1.0;
    };
    // The section with numerator roots z1, z2 and denominator roots p1, p2
    // (s-plane), mapped with w = (k + s) / (k - s); its gain is the real part
    // of (k - z1)(k - z2) / ((k - p1)(k - p2)).
    static tSection designSection(double k, std::complex<double> z1, std::complex<double> z2,
                                  std::complex<double> p1, std::complex<double> p2);
    // The peaking section of gain G at its centre, between the notes
    // note -/+ width / 2, at sample rate fs.
    static tSection designPeak(float decibels, float note, float width, float sampleRate);

    struct tModel {
        float fGainBase = 0.0f; // stage-2 gain before the bright factor
        float fDrive = 0.0f;    // D
        float fSigma = -1.13501f;
        float fDriveComp = 0.0f; // Cd
        float fVolume = 0.0f;    // Vf
        float fShelfGain = 1.0f, fBypassGain = 1.0f, fMidGain = 1.0f; // kS, kB, kM
        float fEqVolume = 1.0f;                                      // Ge
        float fBandProduct = 1.0f;                                   // Kb
        float fBass = 1.0f, fTreble = 1.0f;                          // B, T
        float fMidDecibels = 0.0f, fMidNote = 0.0f, fMidWidth = 0.0f;
        float fBandDecibels[c_iBands] = {};
        float fBandWidth[c_iBands] = {};
        float fBandGain[c_iBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        float fCabinetLevel = 1.0f; // Kc
        bool bGraphicOn = false;
        int iTargetVectors = 1;
    };
    const tModel& model() const { return m_aModel; }
    // Section s as its targets hold it.
    tSection sectionTarget(int s) const;
    int activeVectors() const { return m_iActiveVectors; }
    float stage2OutputCorner() const { return m_fStage2OutputCorner; }
    float stage2FeedbackCorner() const { return m_fStage2FeedbackCorner; }
    float ultraLoCorner() const { return m_fUltraLoCorner; }

    // Ticks the frame's controls, then the section ramp; the number of
    // running section vectors follows its target once no ramp runs.
    void onControlRate();

private:
    friend class TubeKernel<VaneSVT, 2>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    void prepareFirstStep();
    inline float subStep(float u, float noise, int /*row*/);
    inline float finishFrame(float decimated);

    void applyGraphicSwitch(bool on);
    void setShelfFilter();
    void setBypassFilter();
    void setMidFilter();
    void setGraphicFilter(int band);
    void setSectionTarget(int s, const tSection& section);
    void setAmp();
    void setStepFactors();

    // Stages 1..3 in lanes 0..2, the output lane in lane 3.
    const float* m_pCurve[4] = {};
    Vec4 m_vCoupling, m_vCouplingCorner;
    Vec4 m_vOutput, m_vOutputCorner;     // p, lanes 0..2
    Vec4 m_vFeedback, m_vFeedbackCorner; // f, lanes 0..2
    float m_fDcBlocker = 0.0f, m_fDcCorner = 0.0f;
    // The link filters: drive boost r, ultra lo l and q (lane 1 idle); the
    // tone mix's A and B and bright b (lane 3 idle); ultra hi h2. Their
    // corners in the same lanes; m_fLinkCorner holds the fixed ones in the
    // order of the link notes.
    Vec4 m_vLinkFilter, m_vLinkFilterCorner;
    Vec4 m_vLinkShelf, m_vLinkShelfCorner;
    float m_fUltraHi = 0.0f;
    float m_fLinkCorner[6] = {};
    // The links of the previous sub-step: L4 (drive boost, stage 3's input)
    // and L3 (after the ultra lo network); L2 (after the ultra hi shelf).
    Vec4 m_vLink;
    float m_fUltraHiLink = 0.0f;
    // What the next sub-step's stages read, formed at the end of a sub-step
    // from its curve values in one product and one sum each: the high-pass
    // outputs of lanes 1 and 3 (in lanes 0 and 1; lanes 0 and 2 come with
    // the input and L4), and the bias feedback's part of the curve index
    // (feedback gain x index scale x f).
    Vec4 m_vHigh, m_vFeedbackIndex;
    // Formed with the corners they come from (setStepFactors, from
    // applyKnobs): the output low-pass's corner x amplitude of lanes 0 and 2
    // (in lanes 0 and 1, as m_vHigh); the feedback's index scale (gain x
    // index scale), times its corner, and times the amplitude too.
    Vec4 m_vOutputStep, m_vFeedbackScale, m_vFeedbackStep, m_vFeedbackDrop;
    float m_fStage2OutputCorner = 0.0f, m_fStage2FeedbackCorner = 1.0f, m_fUltraLoCorner = 1.0f;

    // Coefficient ramps a, b, c, d of the twelve sections (lane 4v + l is
    // section 4v + l), stepped once per frame.
    ParamRamp<3> m_aCoefficients[4];
    tSection m_aBandCopy[c_iBands];
    Vec4 m_vS1[3], m_vS2[3];
    Vec4 m_vPipeline; // R: the four lane results of the previous frame
    int m_iActiveVectors = 1;

    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneSVT_DSP.cpp).
extern template void TubeKernel<VaneSVT, 2>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
