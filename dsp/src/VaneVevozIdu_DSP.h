// The VevozIdu kernel: a two-channel tube amplifier with a normal and a bright
// input, one volume each and a tone control that acts on both. A first triode
// feeds an equaliser that splits its output into the normal and bright paths
// (one-pole low-passes of the plate and their complements, weighted), the two
// paths meet at a second triode, a phase splitter drives a push-pull pair
// whose grids conduct on peaks, and the output transformer's difference
// current leaves the oversampled loop. The speaker load runs after the
// decimation at the input rate; nothing from the speaker feeds back. No
// component wraps it; the cabinet head can hand it a load (table ID 79000).
// The circuit and its data are described in docs/vevozidu.md.
#pragma once

#include "dsp/src/TubeKernel_DSP.h"

#include <cstdint>

namespace QZ::DSP {

class VaneVevozIdu : public TubeKernel<VaneVevozIdu, 5> {
public:
    enum eKnob { eVolBright, eVolNormal, eTone, eHz, eVariac, eSag, eResponse, eBias };

    // Which parts of the equaliser a knob change recomputes: a volume its own
    // channel's volume set and tone part (the tone part carries the volume's
    // wiper share), the tone both tone parts.
    enum eEQChange : uint32_t {
        eBrightVolumeSet = 1,
        eNormalVolumeSet = 2,
        eBrightTonePart = 4,
        eNormalTonePart = 8,
    };

    // Cabinet types whose load gets a reduced section gain.
    static constexpr int kBassCabinet = 16;  // "1x15 BASS-WR": section 1 x 0.55
    static constexpr int kFirstRotator = 21; // the rotator cabinets 21 .. 24:
    static constexpr int kLastRotator = 24;  // section 0 x 0.5

    // v is the parameter's normalised value 0..1.
    void setParamVolBright(float v) { setKnob(eVolBright, v); }
    void setParamVolNormal(float v) { setKnob(eVolNormal, v); }
    void setParamTone(float v) { setKnob(eTone, v); }
    void setParamHz(bool sixty) { setKnob(eHz, sixty ? 1.0f : 0.0f); }
    void setParamVariac(float v) { setKnob(eVariac, v); }
    void setParamSag(float v) { setKnob(eSag, v); }
    void setParamResponse(float v) { setKnob(eResponse, v); }
    void setParamBias(float v) { setKnob(eBias, v); }

    // The decimated output of the oversampled loop through the speaker load
    // at the input rate, to both channels.
    void processBuffer(const float* const* in, float** out, int frames);

    // Values the knobs set, for inspection.
    struct tModel {
        float fPlateScale = 0.0f; // k: the power plates see k x node - 484
        float fBias = 0.0f;       // the power grids' bias lane, -0.5 v
        float fSagOffset = 0.0f;  // dB
        float fResponse = 0.0f;   // semitones
        float fTaper[3] = {};     // bright volume, normal volume, tone
        float fChannelGain[2] = {}; // bright, normal
    };
    const tModel& model() const { return m_aModel; }
    float bPlus() const { return m_aSupply.fBPlus; }
    const TubeStages& stages() const { return m_aStages; }
    // The smoothed equaliser vectors, as ramp lanes 4 x vector + lane.
    enum eEqVector { eCorners, eLowWeights, eHighWeights, eGains, eMix };
    // Lanes of each vector: normal tilt, normal top, bright tilt, bright cap.
    enum eEqLane { eNormalTilt, eNormalTop, eBrightTilt, eBrightCap };
    static constexpr int eqLane(eEqVector v, eEqLane l) { return 4 * v + l; }

private:
    friend class TubeKernel<VaneVevozIdu, 5>;
    using Base = TubeKernel<VaneVevozIdu, 5>;

    void initModel();
    void applyFixedCorners();
    void applyKnobs(uint32_t mask);
    void applySpeakerLoad();
    void applyResume();

    // What the sub-steps move, as the buffer loop's locals (TubeKernel's
    // loop states): taken from the kernel at a buffer's start and kept at
    // its end; the frame's mains parabola (lane 3 the first sub-step's).
    struct tLoopStates {
        TubeStages stages;
        TubeSupply mains;
        Vec4 eqLow, nodes, powerCoupling, gridState;
        Vec4 ramp[5], rampStep[5];
        float firstCoupling = 0.0f;
        float transformer[2] = {};
        alignas(16) float frameMains[4] = {};
    };
    inline tLoopStates loopStates() const;
    inline void keepLoopStates(const tLoopStates& s);
    inline void beginFrame(tLoopStates& s, const float* u, Vec4 noiseSigns) const;
    template <bool Ramping>
    inline float subStep(tLoopStates& s, std::bool_constant<Ramping>, float u, float noise, int row) const;

    void setEQ(uint32_t flags);
    void applyGridBias();
    void applySagRate();
    inline float plateVoltage(float powerNode) const;
    float settledReservoir() const;

    TubeStages m_aStages; // first triode, second triode, splitter sides 1 and 2
    PushPull m_aPower;
    Vec4 m_vTaper[7];     // taper coefficients of v^0 .. v^6 per knob lane
    Vec4 m_vNoise;        // noise amplitude per stage output
    Vec4 m_vEqLow;        // the equaliser's low-pass states
    Vec4 m_vNodes;        // power node, screen node, stage supply, unused
    Vec4 m_vNodeWeights;  // the share of its source each node follows
    Vec4 m_vNodeCorners;
    Vec4 m_vPowerCoupling; // lanes 0 and 1: splitter-to-power coupling states
    Vec4 m_vPowerCorner;
    Vec4 m_vGridState;     // lanes 0 and 1: the power grids' conduction states
    float m_fFirstCoupling = 0.0f; // the first stage's output coupling state
    float m_fFirstCouplingCorner = 0.0f;
    float m_fTransformer[2] = {}; // the follower of the difference current, and its follower
    float m_fTransformerCorner[2] = {};
    float m_fGridCharge = 0.0f;    // grid conduction: charging and discharge coefficients
    float m_fGridDischarge = 0.0f;
    float m_fPivotCorner = 0.0f;
    // The equaliser's volume-dependent values, kept for the tone parts.
    float m_fBrightTreble = 0.0f;
    tModel m_aModel;
};

// The buffer loop is compiled once, beside the sub-step (VaneVevozIdu_DSP.cpp).
extern template void TubeKernel<VaneVevozIdu, 5>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
