// The Daruz Uvi's kernel: a clean amplifier with two triodes around a bass,
// middle and treble stack, a bright switch whose lift fades as the volume
// rises, a spring reverb and a lamp vibrato between the second triode and a
// two-sided phase splitter, a push-pull power stage with global feedback from
// the speaker load, and the mains supply. Four times oversampled on the tube
// frame.
//
// The embedded mono spring reverb runs at the input rate: the amplifier takes
// one send per sub-step, decimates the four to one sample per frame, runs the
// reverb once per frame and interpolates its return back up. Its springs lie
// in storage the owner keeps (setReverbStorage, sized with
// reverbStorageFloatsFor before a new rate reaches the kernel); the audio
// thread starts, stops and re-rates the reverb at its control ticks only.
//
// The vibrato is a lamp driven by a sawtooth: on for the last fifth of every
// cycle, while it pulls a gain node toward 1 - intensity with a fast one-pole;
// off, the node returns toward 1 with a slower one. The node multiplies the
// signal ahead of the splitter.
#pragma once

#include "dsp/src/SpringReverbMono_DSP.h"
#include "dsp/src/TubeKernel_DSP.h"

#include <cstddef>

namespace QZ::DSP {

class VaneFender : public TubeKernel<VaneFender> {
public:
    using Reverb = VANE_SPRINGREVERB_MONO::SpringReverb;

    enum eKnob {
        eVolume,
        eBright,
        eBass,
        eMid,
        eTreble,
        eVariac,
        eSag,
        eResponse,
        eBias,
        eHz,
        eReverbLevel,
        eReverbOn,
        eReverbTime,
        eReverbSize,
        eVibIntens,
        eVibSpeed,
        eVibOn,
    };
    // Lanes of the ramp: A (bright, middle, treble weights) and B (feedback,
    // volume gain, bass weight); lanes 0 and 6 idle. The middle and treble
    // weights lie in the lanes of the first rank's tone band and treble, the
    // volume and bass in those of the second rank's volume and bass
    // low-passes, so that each rank meets its weights in one product.
    enum eLane { eBrightLane = 1, eMiddleLane = 2, eTrebleLane = 3, eFeedbackLane = 4, eVolumeLane = 5, eBassLane = 7 };

    void setParamVolume(float v) { setKnob(eVolume, v); }
    void setParamBright(bool on) { setKnob(eBright, on ? 1.0f : 0.0f); }
    void setParamBass(float v) { setKnob(eBass, v); }
    void setParamMid(float v) { setKnob(eMid, v); }
    void setParamTreble(float v) { setKnob(eTreble, v); }
    void setParamVariac(float v) { setKnob(eVariac, v); }
    void setParamSag(float v) { setKnob(eSag, v); }
    void setParamResponse(float v) { setKnob(eResponse, v); }
    void setParamBias(float v) { setKnob(eBias, v); }
    void setParamHz(bool sixty) { setKnob(eHz, sixty ? 1.0f : 0.0f); }
    void setParamReverbLevel(float v) { setKnob(eReverbLevel, v); }
    void setParamReverbOn(bool on) { setKnob(eReverbOn, on ? 1.0f : 0.0f); }
    void setParamReverbTime(float v) { setKnob(eReverbTime, v); }
    void setParamReverbSize(float v) { setKnob(eReverbSize, v); }
    void setParamVibIntens(float v) { setKnob(eVibIntens, v); }
    void setParamVibSpeed(float v) { setKnob(eVibSpeed, v); }
    void setParamVibratoOn(bool on) { setKnob(eVibOn, on ? 1.0f : 0.0f); }

    // The vibrato runs free of the host's tempo and position.
    unsigned getTimeInfoAspects() const override { return eTempo | ePosition; }

    void suspend() override;
    // The frame's tick, then the reverb's while it is active.
    void onControlRate();

    // The reverb's storage (owner's thread, while the kernel cannot run).
    static std::size_t reverbStorageFloatsFor(float sampleRate) { return Reverb::storageFloatsFor(sampleRate); }
    void setReverbStorage(float* storage, std::size_t floats) { m_aReverb.setStorage(storage, floats); }

    struct tModel {
        float fBrightAmount = 0.0f;
        float fBrightPolynomial = 0.0f;
        float fVolumeCorner = 0.0f;
        float fBassCorner = 0.0f;
        float fVibratoChannelCorner = 0.0f;
        float fLampOffCorner = 0.0f;
        float fLampOnCorner = 0.0f;
        float fFeedbackTapCorner = 0.0f;
        float fBiasFactor = 1.0f;
        float fResponse = 0.0f;
        float fSagOffset = 0.0f;
        float fSupplyCorner[3] = {}; // c0, c2, c3
    };
    struct tVibrato {
        bool bRunning = false;
        float fIntensity = 0.0f; // 0 .. 0.88
        float fRate = 0.0f;      // Hz
        float fIncrement = 0.0f; // per sub-step
        float fPhase = 0.0f;     // 0 .. 1
        float fTarget = 1.0f;    // where the gain node heads
        float fCorner = 0.0f;    // how fast it gets there
        float fNode = 1.0f;      // N1, the gain on the signal
    };
    const tModel& model() const { return m_aModel; }
    const tVibrato& vibrato() const { return m_aVibrato; }
    bool isReverbActive() const { return m_bReverbActive; }
    const Reverb& reverb() const { return m_aReverb; }
    float gridBias() const { return m_aPower.fGridBias; }
    const TubeStages& stages() const { return m_aStages; }

private:
    friend class TubeKernel<VaneFender>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();
    void setFilterCorners();
    inline float subStep(float u, float noise, int /*row*/);
    inline float finishFrame(float decimated);

    void applyReverbRates();
    void applyReverbActivity();
    void applyVibratoRunning();
    void settleStages();
    void applyGridBias();
    void applySagRate();
    float vibratoStep(float p);

    TubeStages m_aStages; // first triode, second triode, splitter sides a and b
    PushPull m_aPower;
    Vec4 m_vNoise;
    Vec4 m_vPowerCoupling; // lanes 0, 1
    float m_fPowerCorner = 0.0f;
    Vec4 m_vSupply, m_vReciprocal; // N3, N3, N2, N2
    float m_fPowerReciprocal = 0.0f;

    // The one-pole filters of a sub-step, in two ranks of four lanes (each
    // lane's operations those of OnePole's high-pass or low-pass). The first
    // rank takes the step's start: the feedback's low-pass on the tap on the
    // speaker load, the vibrato channel's coupling on the second plate, the
    // tone stack's 18.4 Hz and 1568 Hz low-passes on the first plate (their
    // complements are the tone band and the treble). The second rank takes
    // the previous sub-step's tone and bright outputs and the first rank's
    // feedback and tone band: the bright low-pass, the volume's low-pass, the
    // feedback's band low-pass and the bass low-pass.
    float m_fTap = 0.0f;
    Vec4 m_vFirstRank, m_vFirstRankCorner;
    Vec4 m_vSecondRank, m_vSecondRankCorner;
    Vec4 m_vToneOut; // tone and bright outputs of the previous sub-step
    float m_fCorner[8] = {};   // fixed one-pole corners, see eCorner in the source

    // The reverb between the second triode and the splitter.
    Reverb m_aReverb;
    bool m_bReverbActive = false;
    // The interpolation row of the current sub-step (3 first, 0 last), kept
    // here rather than taken from the frame: with the row a constant, the
    // reverb's rows stay in registers across the loop and push the
    // sub-step's own values onto the stack.
    int m_iRow = 3;
    alignas(16) float m_fSend[4] = {};
    Decimator<4> m_aSend;
    Upsampler<4> m_aReturn;

    tVibrato m_aVibrato;
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneFender_DSP.cpp).
extern template void TubeKernel<VaneFender>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
