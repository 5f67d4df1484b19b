// The Rado Zev's kernel: a solid-state amplifier at the input rate. An input
// coupling, a three-path tone stack (treble, mid and bass paths, each a
// ramped gain and a one-pole), a tone output low-pass with a volume-dependent
// bright boost, the speaker load as a post-filter, and the chorus / vibrato
// ensemble, cross-faded in and out.
//
// Hand-over: setters store knob values (and the mode) for the next control
// tick; the speaker-load row, the rates and a resume are staged whole. The
// audio thread takes everything up at its tick, so the ensemble's resume,
// suspend and mode changes never run beside its processing.
//
// The ensemble's delay memory is the owner's (outside the byte-copied data):
// setDelayStorage hands it over before the rates arrive.
#pragma once

#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/KnobHandOver_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/TubeKernel_DSP.h"
#include "dsp/src/VaneEnsemble_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class RadoZev : public EffectKernel<RadoZev> {
public:
    enum eKnob { eVolume, eBass, eMid, eTreble, eBright, eRate, eDepth, eMode };
    enum eMode { eVibrato = 0, eOff = 1, eChorus = 2 };

    bool init() override;
    void resume() override;
    void suspend() override;
    // Staged: the next control tick takes the rates stored in the base.
    void updateRateDependantValues() override;

    void setDelayStorage(float* storage, int32_t frames) { m_aEnsemble.setDelayStorage(storage, frames); }

    void setParamVolume(float x) { m_aKnobs.set(eVolume, x); }
    void setParamBass(float x) { m_aKnobs.set(eBass, x); }
    void setParamMid(float x) { m_aKnobs.set(eMid, x); }
    void setParamTreble(float x) { m_aKnobs.set(eTreble, x); }
    // The bright boost's switch (the component passes its "Bright" inverted).
    void setParamBright(bool on) { m_aKnobs.set(eBright, on ? 1.0f : 0.0f); }
    void setParamRate(float x) { m_aKnobs.set(eRate, x); }
    void setParamDepth(float x) { m_aKnobs.set(eDepth, x); }
    // 0 vibrato, 1 off, 2 chorus; other values do nothing.
    void setParamVibChorSwitch(int mode);
    // The cabinet head's speaker load (any thread; null or type 25: flat).
    void setCabinetImpedance(int cabinetType, const float* row);

    void onControlRate();
    void processBuffer(const float* const* in, float** out, int frames);
    void processSample(float inL, float inR, float& outL, float& outR);

    struct tModel {
        float fVolume = 0.0f; // Vc
        float fBright = 0.0f; // Bc
        float fBass = 0.0f, fMid = 0.0f, fTreble = 0.0f; // b', m', t'
        float fTrebleCut = 1.0f;                         // Ta
        float fBoost = 0.0f;                             // the bright boost's switch
        float fCabinetLevel = 1.0f;                      // Kc
        float fBassCorner = 1.0f;
    };
    const tModel& model() const { return m_aModel; }
    const ParamRamp<1>& ramp() const { return m_aRamp; }
    const SpeakerLoad& speakerLoad() const { return m_aLoad; }
    bool ensembleActive() const { return m_bActive; }
    bool crossFading() const { return m_bCrossFade; }
    float fadeGain() const { return m_fFade; }
    bool ensembleVibrato() const { return m_iEnsembleMode == eVibrato; }
    bool ensembleSuspended() const { return m_aEnsemble.isSuspended(); }
    int32_t fadeTicks() const { return m_iFadeTicks; }
    float sampleRate() const { return m_fRate; }
    // The fixed corners: input, tone output, treble, mid, bright.
    const float* corners() const { return m_fCorner; }

private:
    void applyRates(const tRateSetting& rates);
    void applyKnobs(uint32_t mask);
    void applyMode(int mode);
    void applySpeakerLoad();
    void setAmp();
    void applyResume();
    void countFade();
    float amplify(float x);

    KnobHandOver m_aKnobs;
    StagedValue<tSpeakerRow> m_aStagedRow;
    VaneEnsemble m_aEnsemble;
    ParamRamp<1> m_aRamp; // g0 treble, g1 mid, g2 bass, g3 bright
    tModel m_aModel;
    float m_fRate = 0.0f;
    int32_t m_iPeriod = 0;
    float m_fOmega = 0.0f;
    float m_fCorner[5] = {}; // input, tone output, treble, mid, bright
    // States: input coupling, treble, mid and bass low-passes, the tone
    // register T, the tone output y1, the bright low-pass.
    float m_fInput = 0.0f, m_fTreble = 0.0f, m_fMid = 0.0f, m_fBass = 0.0f;
    float m_fTone = 0.0f, m_fToneOut = 0.0f, m_fBrightState = 0.0f;
    SpeakerLoad m_aLoad;
    tSpeakerRow m_aRow;

    // The ensemble's cross-fade: fade gain f, its step per frame, the ticks
    // left and the length Ne in ticks.
    bool m_bActive = false;
    bool m_bCrossFade = false;
    int32_t m_iFadeLeft = 0;
    int32_t m_iFadeTicks = 1;
    float m_fFade = 0.0f;
    float m_fFadeStep = 0.0f;
    int m_iEnsembleMode = eOff;
};

} // namespace QZ::DSP
