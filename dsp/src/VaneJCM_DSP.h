// The Zedo 800's kernel: a first tube stage on its own, the level network
// with the pre-amp volume, its bright corner and the boost, a block of four
// further stages (the boosted stage, the tone stack's driver and the two
// splitter sides), the bass/mid/treble stack with the presence-weighted
// negative feedback, a push-pull power stage, the speaker load and the mains
// supply. Four times oversampled on the tube frame.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

namespace QZ::DSP {

class VaneJCM : public TubeKernel<VaneJCM, 2, eCornerFactor::eTwoPiOverRate> {
public:
    enum eKnob {
        ePreVolume,
        eMaster,
        eBass,
        eMid,
        eTreble,
        ePresence,
        eHz,
        eVariac,
        eSag,
        eResponse,
        eBias,
        eHiGain
    };

    void setParamPreVolume(float v) { setKnob(ePreVolume, v); }
    void setParamMaster(float v) { setKnob(eMaster, v); }
    void setParamBass(float b) { setKnob(eBass, b); }
    void setParamMid(float m) { setKnob(eMid, m); }
    void setParamTreble(float t) { setKnob(eTreble, t); }
    void setParamPresence(float v) { setKnob(ePresence, v); }
    void setParamHz(bool on) { setKnob(eHz, on ? 1.0f : 0.0f); }
    void setParamVariac(float x) { setKnob(eVariac, x); }
    void setParamSag(float x) { setKnob(eSag, x); }
    void setParamResponse(float x) { setKnob(eResponse, x); }
    void setParamBias(float x) { setKnob(eBias, x); }
    void setParamHiGain(bool on) { setKnob(eHiGain, on ? 1.0f : 0.0f); }

    // The factor on the gains of the load's two resonant sections.
    static constexpr float c_fLoadSectionFactor = 1.33f;

    struct tModel {
        float fPreLevel = 0.0f;    // L
        float fBrightLevel = 0.0f; // H
        float fBrightCorner = 0.0f;
        float fBoost = 1.0f;       // HG
        float fBoostCorner = 0.0f; // coupling of block lane 0
        float fMaster = 0.0f;      // M
        float fMid = 0.0f;         // Md
        float fTreble = 0.0f;      // Tr
        float fBassCorner = 0.0f;  // bass corner 1
        float fBassNote = 0.0f;    // nb
        float fBassLevel = 0.0f;   // Lb
        float fBiasFactor = 0.0f;
        float fSag = 0.0f;
        float fResponse = 0.0f;
        float fSupplyCorner[4] = {};
    };
    const tModel& model() const { return m_aModel; }
    float gridBias() const { return m_aPower.fGridBias; }
    const TubeStages& block() const { return m_aBlock; }
    const TubeStages& stages() const { return m_aBlock; }
    const TubeStage& firstStage() const { return m_aFirst; }
    float feedbackFollower() const { return m_fFeedback; }

private:
    friend class TubeKernel<VaneJCM, 2, eCornerFactor::eTwoPiOverRate>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();

    // What the sub-steps move, as the buffer loop's locals (TubeKernel's
    // loop states): the circuit's states and the ramp's values, taken from
    // the kernel at a buffer's start and kept at its end, and what a frame
    // forms for its four sub-steps.
    struct tLoopStates {
        TubeStage first;
        TubeStages block;
        TubeSupply mains;
        SpeakerLoad load;
        // The tone stack's states in two vectors (frontTone, stackTone: see
        // m_vFrontTone) and the block's couplings into the power grids.
        Vec4 frontTone, stackTone, powerCoupling;
        Vec4 supply, reciprocal, powerReciprocal;
        Vec4 rampA, rampB, rampStepA, rampStepB;
        // The follower in lane 0 (the other lanes as they come): lateTone
        // takes it from its register.
        Vec4 feedback;
        // The follower and k0 (lanes 0 and 1) that lanes 0 and 1 of stackTone
        // take a sub-step late (the sub-step's).
        Vec4 lateTone;
        // Formed once per frame, lane 3 the first sub-step's. By the frame's
        // head (beginFrameAhead, which runs before the frame before's last
        // sub-step): the first stage's inputs with their noise (nextInput),
        // the first sub-step's past the stage's coupling, the boosted stage's
        // noise (nextBlockNoise, until the frame before's last sub-step has
        // taken its own), the first stage's grid scale. After that last
        // sub-step (endFrame, takeHead): the other sub-steps' first-stage
        // inputs past the coupling (the coupling moves for the frame's four
        // sub-steps in order), the rectified mains' parabola, the block's
        // grid scales and table offsets, the power drive's factor on the
        // block's curves, the power grids' screen term. The first stage runs
        // a sub-step ahead: its plate state is the one of the sub-step to
        // come (lastStepFirst the frame's last sub-step's, as the next
        // frame's head moves the state before that sub-step).
        alignas(16) float frameFirstCoupled[4] = {};
        alignas(16) float frameMains[4] = {};
        Vec4 frameBlockNoise, gridScale, gridOffset, curveFactor, screenBias;
        // The boosted stage's and the tone driver's plates (lanes 0 and 1)
        // apart from the block's: they settle with the bits of block.vPlate's
        // lanes 0 and 1, but do not wait for the splitter sides' curves,
        // which the stack's and the sides' chain gives (lanes 2 and 3 follow
        // the other lanes' curves and are not read).
        Vec4 frontPlates;
        // The block's plates settle as plate x keep + curve x gain: what they
        // keep (one less the corner) formed per buffer, the curve's gain (the
        // supply times the corner) per frame, so the curve enters the plates
        // in one product and one sum.
        Vec4 plateKeep, plateGain;
        // While the ramp rests (it moves only at a tick), what follows from
        // its values alone is formed once: per buffer stackTone's corners,
        // the tone stack's weights in the two vectors' lanes and the
        // follower's weights, per frame the follower's weight in the sides'
        // grid scales. While it runs the sub-step forms them.
        Vec4 restingStackCorner, restingFrontWeights, restingStackWeights, restingWeights, followerScale;
        Vec4 nextBlockNoise;
        alignas(16) float nextInput[4] = {};
        float firstGridScale = 0.0f;
        // The first stage's states as one vector, (cathode, plate) in lanes 0
        // and 1 (lanes 2 and 3 are not read), and as the frame's last
        // sub-step takes them (lastStepFirst). They settle together as state
        // x keep + curve x gain + rest, with the supply's parts formed per
        // frame by the head (tLoopStates' plateKeep, plateGain likewise):
        // what the cathode and the plate keep (one less their corners) and
        // the cathode's factor times its corner per buffer; the curve's gains
        // (less N3 x the cathode's factor and corner, N3 x the plate's
        // corner) and the rests (that cathode gain plus the denormal guard,
        // the guard) per frame.
        Vec4 firstStates, lastStepFirst;
        Vec4 firstKeep, firstGain, firstRest;
        float firstCathodeFactor = 0.0f;
        // The reciprocals of the supplies after the frame's last sub-step,
        // formed before it (the nodes follow the nodes and the filter of the
        // sub-step before): the next frame's, which its head takes (N3 it
        // takes from the nodes, which the last sub-step does not move).
        Vec4 nextReciprocal;
    };
    inline Vec4 stackToneCorner(Vec4 a) const;
    static inline Vec4 frontToneWeights(Vec4 a, Vec4 b);
    static inline Vec4 stackToneWeights(Vec4 a, Vec4 b);
    static inline Vec4 followerWeights(Vec4 a);
    inline tLoopStates loopStates() const;
    inline void keepLoopStates(const tLoopStates& s);
    inline void beginFrameAhead(tLoopStates& s, const float* u, Vec4 noiseSigns) const;
    inline void beforeLastStep(tLoopStates& s) const;
    inline void takeHead(tLoopStates& s) const;
    inline void endFrame(tLoopStates& s) const;
    inline void runFirstStage(tLoopStates& s, float coupled) const;
    inline float coupleFirstInput(tLoopStates& s, int row) const;
    inline float firstGridIndex(tLoopStates& s, float coupled) const;
    inline void settleFirstStage(tLoopStates& s, float curve) const;
    inline Vec4 scaleSubSteps(Vec4 outputs) const;
    template <bool Ramping>
    inline float subStep(tLoopStates& s, std::bool_constant<Ramping>, float u, float noise, int row) const;

    void applyLevels();
    void applyPresence();
    void applyToneWeights();
    void applyGridBias();
    void applySagRate();
    void applyCorners();

    // Every curve of the kernel (the first stage's, the block's, the power
    // stage's and m_pRestCurves) is held in line form (tubeLines) and read
    // with CurveLookup's line reads, never with TubeStages::run.
    TubeStage m_aFirst;
    // The curves of the block's lanes 0 and 1, read at its index without the
    // follower.
    const float* m_pRestCurves[2] = {};
    TubeStages m_aBlock; // boosted stage, tone driver, splitter sides
    PushPull m_aPower;
    // The tone stack's states K (four lanes) and M2 (four lanes) in two
    // vectors: what the boosted stage's and the tone driver's inputs take,
    // which waits for neither the splitter sides nor the follower, apart from
    // what only the stack's sum takes.
    //   m_vFrontTone: M2 lane 2 and M2 lane 3 (the first stage's plate at
    //   8.18 Hz and at the bright corner), K lane 3 (the boosted plate at
    //   740 Hz), K lane 1 (the tone driver's plate at the bass corner), in
    //   the order (M2 lane 2, K lane 3, M2 lane 3, K lane 1);
    //   m_vStackTone: K lane 0 (the follower at 1.6 Hz), M2 lane 0 (k0 at
    //   415 Hz), K lane 2 (the driver's plate at 2794 Hz), M2 lane 1 (K lane
    //   1's high-pass at the ramped corner A lane 3).
    Vec4 m_vFrontTone, m_vStackTone;
    Vec4 m_vFrontToneCorner, m_vStackToneCorner;
    // The splitter-to-power couplings in lanes 2 and 3, beside the splitter
    // plates they follow (no shuffle either way); lanes 0 and 1 follow the
    // block's other plates likewise and are not read.
    Vec4 m_vPowerCoupling;
    Vec4 m_vPowerCorner; // the splitter couplings' corner in every lane
    float m_fFeedback = 0.0f; // the follower of the speaker-load output
    float m_fFeedbackCorner = 0.0f;
    float m_fFeedbackScale = 0.0f; // the load's gain sum times the follower's corner
    Vec4 m_vSupply, m_vReciprocal; // block: N3, N2, N1, N1, as the last frame left them
    Vec4 m_vPowerReciprocal;       // the reservoir's, in every lane, every sub-step
    float m_aFixedCorner[8] = {}; // K, then M2 corners that follow the rate
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneJCM_DSP.cpp).
extern template void TubeKernel<VaneJCM, 2, eCornerFactor::eTwoPiOverRate>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
