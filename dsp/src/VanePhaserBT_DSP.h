// Stereo phaser: a chain of identical second-order all-pass sections (one per
// notch) swept by one LFO. The colour (regeneration) loop is designed into
// the sections' poles: N sections realise exactly the closed loop of 2N
// first-order all-pass stages with feedback gain fb, so a change of notches or
// feedback recomputes every section; it first fades the wet signal out,
// swaps and clears, and fades it back in. Two pre-filters from an analog
// circuit model shape the input and feed back the filtered previous output.
// The LFO is a triangle with exponentially curved ramps sweeping
// exponentially between two corners; both curves and the prewarping are short
// polynomials, four lanes at a time. The LFO runs free (0.01 .. 10 Hz) or on
// note values of the host tempo, gliding to the song position.
//
// Setters store their inputs (see Handover); the control tick takes them up,
// ramps the sweep, wet gain and rotation over about 10 ms and runs the
// structure changes.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SyncHelper_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cstdint>
#include <string>

namespace QZ::DSP {

class VanePhaserBT : public EffectKernel<VanePhaserBT> {
public:
    static constexpr int c_iMaxSections = 20;
    static constexpr float c_fMaxFeedback = 0.85f;

    VanePhaserBT();

    unsigned getTimeInfoAspects() const override { return m_aSync.getTimeInfoAspects(); }
    void onBPMChanged(double bpm) override { m_aSync.onBPMChanged(bpm); }
    void onPositionChanged(double beats, bool playing) override { m_aSync.onPositionChanged(beats, playing); }

    bool init() override;
    // Clears the filter states; the feedback target becomes the active one.
    void resume() override;
    void updateRateDependantValues() override;

    // Normalised inputs 0..1 unless noted.
    void setParamRate(float x);            // free rate 0.01 x 1000^x Hz
    void setParamSync(bool on);            // LFO on note values of the host tempo
    void setParamNotches(unsigned n);      // sections, held to 1 .. 20
    void setParamLFORotate(float x);       // right against left: (x - 0.5) x 360 degrees
    void setParamFreq1(float x);           // low corner x 5^(2x - 1)
    void setParamFreq2(float x);           // high corner x 5^(2x - 1)
    void setParamColor(int on);            // colour loop on (> 0): other sweep bases
    void setParamColorStrength(float s);   // feedback magnitude
    void setParamInvert(int on);           // negative feedback (> 0)
    void setParamDryWet(float x);          // mix, clamped to 0..1
    // Feedback set directly (clamped to +-0.85): colour on with strength |fb|
    // and the sign of fb, or colour off for 0.
    void setFeedback(float fb);

    void processBuffer(const float* const* in, float** out, int frames);
    void onControlRate();

    // The rate lamp 0..1 as the last block left it; 0 while suspended.
    float getLFOLamp() const;
    void getRateString(float x, std::string& text) const;       // "%3.2f Hz" or a note value
    // The notch count of a normalised value: trunc(5x), held to 1 .. 5.
    static unsigned notchesForValue(float x);
    static void getNotchesString(float x, std::string& text);   // that count as "%d"
    static void getRotateString(float x, std::string& text);    // "%+3.0f deg"

    // Read by tests and benchmarks.
    int activeSections() const { return m_iSections; }
    float activeFeedback() const { return m_fFeedback; }
    const SyncHelper& syncState() const { return m_aSync; }
    const ParamRamp4& ramp() const { return m_aRamp; }
    void sectionCoefficients(int section, double& a, double& b, double& c) const;
    float inputGain() const { return m_fInputGain; }
    // The sweep corners in Hz: centre / ratio and centre x ratio.
    float sweepCentreTarget() const { return m_aRamp.target(eCentre); }
    float sweepDepthTarget() const { return m_aRamp.target(eDepth); }

    // Ramp lanes.
    enum eLane { eCentre = 0, eDepth = 1, eWet = 2, eRotate = 3 };

private:
    enum : uint32_t {
        eRateChanged = 1,
        eNotchesChanged = 2,
        eRotateChanged = 4,
        eRangeChanged = 8,
        eColourChanged = 16,
        eDryWetChanged = 32,
    };

    // Written by setters (any thread), read by the audio thread.
    struct tSettings {
        float fRate = 0.5f;
        uint32_t uSync = 0;
        uint32_t uNotches = 2;
        float fRotate = 0.5f;
        float fFreq1 = 0.5f;
        float fFreq2 = 0.5f;
        uint32_t uColour = 0;
        float fStrength = 0.74f;
        uint32_t uInvert = 0;
        float fDryWet = 0.5f;
    };

    template <class T>
    void setInput(T& field, T value, uint32_t bits);
    void applySettings(uint32_t bits);
    void applyRate();
    void applyColourAndRange(uint32_t bits);
    void applyStructureTarget(float feedback, int sections);
    void setLFORange(float low, float high);
    float wetFor(float dryWet) const;
    void swapStructure();
    void updateFeedback();
    void updateBaseCoefficients();
    void updatePreFilters();
    void clearStates();
    void initPolynomials();

    tSettings m_aSettings;
    uint32_t m_uPending = 0;

    // Derived, owned by the audio thread.
    float m_fLowBase = 93.0f;
    float m_fHighBase = 2960.0f;
    float m_fColourOn = 0.0f;
    float m_fFeedbackTarget = 0.0f;
    int32_t m_iSectionsTarget = 2;
    float m_fFeedback = 0.0f;
    int32_t m_iSections = 2;
    float m_fWetMidpoint = 0.5f; // k: the wet gain at the dry/wet mid position
    float m_fDryWet = 0.5f;
    bool m_bStructurePending = false;
    ParamRamp4 m_aRamp;
    SyncHelper m_aSync;
    float m_fPiOverRate = 0.0f;
    float m_fInputGain = 1.5f;

    // Oscillator pipeline and polynomial constants.
    float m_fPrevOsc[2] = {0.0f, 0.0f};
    Vec4 m_vPolyC1, m_vPolyC2, m_vPolyC3, m_vPolyLaneScale;
    float m_fShapeOffset = 0.0f; // P2(-lambda)^2
    float m_fShapeScale = 0.0f;  // 2 / (P2(lambda)^2 - P2(-lambda)^2)
    float m_fExpScale = 0.0f;    // K
    float m_fExpOffset = 0.0f;   // 1/32 - K P(-kappa)^4

    // Pre-filters: lanes {left input, right input, left feedback, right feedback},
    // the feedback lanes fed with the chain outputs of the previous sample.
    float m_fChainOut[2];
    Vec4 m_vPreB0, m_vPreB1, m_vPreB2, m_vPreNA1, m_vPreNA2, m_vPreS1, m_vPreS2, m_vPreGain;

    // All-pass sections.
    double m_dA[c_iMaxSections];
    double m_dB[c_iMaxSections];
    double m_dC[c_iMaxSections];
    double m_dS0[c_iMaxSections][2];
    double m_dS1[c_iMaxSections][2];

    float m_fLamp = 0.0f; // published for the panel
};

} // namespace QZ::DSP
