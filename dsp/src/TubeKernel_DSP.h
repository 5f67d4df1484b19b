// The frame every tube amplifier kernel shares: four-times oversampling of
// the mono sum with Catmull-Rom rows and the 16-tap decimator, the noise
// register, the building blocks of the circuit (tube stages on the shared
// waveshaping curves, the push-pull power stage, the mains supply with sag and
// ripple, the speaker load handed over by the cabinet head), the 20 ms
// smoothing and the hand-over of settings from other threads.
//
// Hand-over. Setters run on other threads while the audio thread processes
// (the rack blocker takes no lock for live audio data). A setter stores only
// its knob value (one relaxed 32-bit store) and marks it changed; the
// speaker-load row, the sample rate with its control period and a resume are
// staged whole. The audio thread takes all of it up at its next control tick,
// in a fixed order (rates, knobs in registration order, speaker load, resume,
// ramps), so the end state never depends on the order in which settings
// arrive, and nothing changes inside a buffer.
//
// A kernel derives from TubeKernel<Itself, RampVectors> and provides
//   void initModel();                 constants, curve pointers, knob defaults
//   void applyFixedCorners();         corners that follow the rates only
//   void applyKnobs(uint32_t changed) the amplifier's own setter formulas
//   void applySpeakerLoad();          output coupling from speakerRow()
//   void applyResume();               the quiescent operating point
//   float subStep(float u, float noise, int row)
//                                     one oversampled step of the circuit, with
//                                     the step's noise value (+1 or -1) and its
//                                     row in the frame (3 the first, 0 the last)
// and, when its input is not the plain sum, c_fInputScale; a kernel with
// work once per input frame after the decimation (filters at the input rate,
// an embedded effect's frame) provides float finishFrame(float decimated),
// which returns the frame's output; a kernel whose sub-steps' outputs all
// take one factor (the same product per lane) provides Vec4
// scaleSubSteps(Vec4 outputs), which scales the frame's four at once before
// the decimation (the sub-steps return them unscaled); a kernel that runs a stage ahead of its
// sub-steps provides void beginFrame(const float* u, const float* noise),
// which is handed the frame's four oversampled inputs and noise values (u[3]
// the first sub-step's) before them.
//
// A kernel whose sub-steps carry their states in a structure of their own
// provides it as tLoopStates, with
//   tLoopStates loopStates() const;               the states at a buffer's start
//   void keepLoopStates(const tLoopStates&);      the states at its end
// (declared inline like the sub-step: a call that returned the structure
// would take its address, and it would then live in memory after all)
// and takes them in beginFrame(tLoopStates&, u, noiseSigns) (the frame's
// noise values as TubeNoise::nextFrameSigns gives them) and
// subStep(tLoopStates&, ramping, u, noise, row), ramping being
// std::true_type while the ramp runs in the buffer and std::false_type while
// it rests (it moves only at a tick): the loop is compiled for both, and no
// sub-step tests it. In the buffer loop the states are a local
// structure whose address no pointer holds: no store (an output sample, a
// vector store, which may alias any member) and no read of a curve through a
// pointer can reach them, so the compiler keeps them in registers or its own
// stack slots across the sub-steps and frames instead of storing every state
// back to the kernel after each sub-step and reading it again.
//
// Such a kernel may run the next frame's head before its frame's last
// sub-step (in the order the processor takes the instructions: the head
// does not wait on the last sub-step's chains, and the next frame's first
// sub-step does not wait on the head). It then provides, in place of
// beginFrame,
//   void beginFrameAhead(tLoopStates&, u, noiseSigns)  the next frame's head
//                          (its inputs as beginFrame's), kept apart from
//                          what the last sub-step still reads
//   void beforeLastStep(tLoopStates&)  ahead of that head: what it needs of
//                          the frame's last sub-step, formed before it
//   void takeHead(tLoopStates&)        the head's values for the frame's
//                          sub-steps
//   void endFrame(tLoopStates&)        after the last sub-step: what the next
//                          frame takes of it; also once at a buffer's start
// The last frame of each stretch of the input runs the next frame's head at
// that frame's start, as the next sample is not at hand.
#pragma once

#include "dsp/src/CatmullRom_DSP.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/DCBlocker_DSP.h"
#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/EffectBase_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"
#include "dsp/src/StagedValue_DSP.h"
#include "dsp/src/Upsampler_DSP.h"
#include "dsp/src/Vec4_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace QZ::DSP {

// Entry 0 of curve c of the expanded waveshaping tables.
inline const float* tubeCurve(int c)
{
    return &WaveshapingTables::s_WaveshapingTables[c * WaveshapingTables::c_curveLength].value;
}

// Entry 0 of curve c of the tables in line form.
inline const float* tubeLines(int c)
{
    return &WaveshapingTables::s_WaveshapingLines[c * WaveshapingTables::c_curveLength].intercept;
}

// Decibels to gain and note numbers to hertz through the shared table.
inline float tubeGain(float dB)
{
    return ExpTable::getGainFromDB(dB);
}
inline float tubeFreq(float note)
{
    return ExpTable::getFreqFromPitch(note);
}

// 1/v by division, correctly rounded: the same bits on every x86-64
// processor (the processor's reciprocal estimate differs between makers),
// and on a feedback loop no slower than estimate and refinement.
inline Vec4 exactReciprocal(Vec4 v)
{
    return Vec4(1.0f) / v;
}

// x in lane 0 of a vector whose other lanes are left as the register holds
// them, for a value that only shuffles or lane-wise operations whose other
// lanes are not read take on: _mm_set_ss would clear those lanes with an
// operation of its own (the empty statement only says that the register's
// float is the vector's lane 0).
inline __m128 lowLane(float x)
{
    __m128 v;
    asm("" : "=x"(v) : "0"(x));
    return v;
}

// The 32-bit noise register: each sub-step shifts in bit 31 xor bit 6; the
// sub-step's noise value is bit 1 of the new register as +1 or -1. Starts at 1.
class TubeNoise {
public:
    void reset() { m_uRegister = 1; }
    // A frame's four steps at once, lane 3 the first sub-step's value and
    // lane 0 the last's (the order of the frame's inputs). The four bits
    // shifted in are bits 31..28 xor bits 6..3 of the register before them,
    // so they come from one shift pair; the values are then bits 4..1 of the
    // new register. Bits 31..28 xor 6..3 are bits 31..28 of the register xor
    // itself shifted up by 25, one shift and one xor fewer than the two
    // fields apart.
    Vec4 nextFrame() { return scaled(nextFrameSigns(), 1.0f); }
    // The same four values as their signs: -0 in a lane whose value is -1,
    // +0 where it is +1.
    Vec4 nextFrameSigns()
    {
        const uint32_t r = m_uRegister;
        m_uRegister = (r << 4) | ((r ^ (r << 25)) >> 28);
        const __m128i bits = _mm_and_si128(_mm_set1_epi32(static_cast<int>(m_uRegister)), _mm_setr_epi32(2, 4, 8, 16));
        const __m128 clear = _mm_castsi128_ps(_mm_cmpeq_epi32(bits, _mm_setzero_si128()));
        return Vec4(_mm_and_ps(clear, _mm_set1_ps(-0.0f)));
    }
    // The noise values times a > 0 from their signs: the product's bits
    // (a value is +1 or -1, so the product is exact), in one operation.
    static Vec4 scaled(Vec4 signs, float a) { return Vec4(_mm_or_ps(signs, _mm_set1_ps(a))); }
    uint32_t registerValue() const { return m_uRegister; }

private:
    uint32_t m_uRegister = 1;
};

// The rates of the oversampled loop: F = 4 fs, T = 1/F and the corner factor
// W (6.283 T, or 6.283 / (4 fs) for kernels that state it so).
struct TubeRates {
    float fSampleRate = 0.0f;
    int32_t iControlPeriod = 0;
    float fOversampledRate = 0.0f; // F
    float fPeriod = 0.0f;          // T
    float fCornerFactor = 0.0f;    // W

    float corner(float note) const { return OnePole::coeffFromNote(note, fCornerFactor); }
    float cornerHz(float hertz) const { return OnePole::coeff(hertz, fCornerFactor); }
};

// Four tube stages in the lanes of one vector. Per lane: the input coupling
// (a high-pass), the grid index (grid / supply x scale + offset), the curve
// times the supply as the plate voltage, its low-pass as the plate state,
// and the cathode (or bias) state that follows k x (supply - plate) and is
// subtracted from the grid. A fixed grid offset is a cathode state with k and
// its corner 0.
struct TubeStages {
    const float* pCurve[4] = {};
    Vec4 vScale, vOffset;
    Vec4 vInputCorner, vPlateCorner, vCathodeFactor, vCathodeCorner;
    Vec4 vCoupling, vPlate, vCathode; // states

    // One step with the stage inputs and the supplies (and their reciprocals)
    // of the previous step; returns the plate voltages before the low-pass.
    Vec4 run(Vec4 input, Vec4 supply, Vec4 reciprocal)
    {
        const Vec4 curve = CurveLookup::read(pCurve, gridIndex(input, reciprocal));
        return settle(input, curve, supply);
    }

    // run() in two halves, for a kernel that reads the curves on a chain of
    // its own: the grid index from the states as they are, and the states'
    // update from the curves read at it (returns the plate voltages).
    Vec4 gridIndex(Vec4 input, Vec4 reciprocal) const
    {
        return ((input - vCoupling) - vCathode) * reciprocal * vScale + vOffset;
    }
    // The curves at the grid index for a step whose lanes 2 and 3 (a
    // splitter's halves) lie on its longest chain: those two are read as two
    // values into halves, each on its own chain; lanes 0 and 1, where the
    // index equals restIndex, are read at it beside the chain. Returns all
    // four curves as one vector, for settle().
    Vec4 readHalvesApart(Vec4 restIndex, Vec4 index, CurveLookup::tPair& halves) const
    {
        halves = {CurveLookup::read(pCurve[2], Vec4::splat<2>(index).first()),
                  CurveLookup::read(pCurve[3], Vec4::splat<3>(index).first())};
        return _mm_movelh_ps(CurveLookup::read(pCurve, restIndex),
                             _mm_unpacklo_ps(lowLane(halves.first), lowLane(halves.second)));
    }
    Vec4 settle(Vec4 input, Vec4 curve, Vec4 supply)
    {
        OnePole::highPass(vCoupling, input, vInputCorner);
        const Vec4 plate = curve * supply;
        OnePole::lowPass(vPlate, plate, vPlateCorner);
        OnePole::lowPass(vCathode, vCathodeFactor * (supply - plate), vCathodeCorner);
        return plate;
    }
};

// One tube stage in scalars, with the parameters and states of a lane of
// TubeStages: for a stage that runs apart from the vectors of stages (the
// kernel that runs it forms its step from these).
struct TubeStage {
    const float* pCurve = nullptr;
    float fScale = 0.0f, fOffset = 0.0f;
    float fInputCorner = 0.0f, fPlateCorner = 0.0f, fCathodeFactor = 0.0f, fCathodeCorner = 0.0f;
    float fCoupling = 0.0f, fPlate = 0.0f, fCathode = 0.0f; // states
};

// The push-pull power stage on lanes 0 and 1 (lanes 2 and 3 of currents()
// are undefined): index = ((drive + share x screen node) x grid scale +
// grid bias) / reservoir + offset, current = curve x reservoir.
struct PushPull {
    const float* pCurve = nullptr;
    float fScreenShare = 0.0f;
    float fGridScale = 0.0f;
    float fIndexOffset = 0.0f;
    float fGridBias = 0.0f; // set by the variac and bias laws

    Vec4 currents(Vec4 drive, float screenNode, float reservoir, float reciprocal) const
    {
        return CurveLookup::readTwoLanes<0>(pCurve, gridIndex(drive, screenNode, reciprocal)) * Vec4(reservoir);
    }

    // The table positions of the grids driven by drive.
    Vec4 gridIndex(Vec4 drive, float screenNode, float reciprocal) const
    {
        const Vec4 grid = (drive + Vec4(fScreenShare * screenNode)) * Vec4(fGridScale) + Vec4(fGridBias);
        return grid * Vec4(reciprocal) + Vec4(fIndexOffset);
    }

    // The curves (not yet times the reservoir) for grids driven by stages
    // with one-pole plate states and a coupling after them, as one chain from
    // the stages' curves: the drive is (new plate state - coupling) x gain,
    // and the new plate state the old one plus its corner's share of curve x
    // supply less the old, so the grid is curve x factor + offset, with both
    // formed beside the chain. The difference of the plate state and the
    // coupling (large and nearly equal) is taken first, so that nothing
    // cancels after scaling. The stages' lanes 2 and 3 drive the push-pull
    // pair; their curves come as two values, and each grid is read on its
    // own chain.
    CurveLookup::tPair curvesFromStages(CurveLookup::tPair stageCurves, Vec4 supply, Vec4 plateState,
                                        Vec4 plateCorner, Vec4 coupling, Vec4 gain, float screenNode,
                                        float reciprocal) const
    {
        const Vec4 driveScale = gain * Vec4(fGridScale);
        const Vec4 factor = supply * plateCorner * driveScale;
        const Vec4 offset = ((plateState - coupling) - plateState * plateCorner) * driveScale +
                            Vec4(fScreenShare * screenNode * fGridScale + fGridBias);
        const auto grid = [&](float curve, Vec4 laneFactor, Vec4 laneOffset) {
            return CurveLookup::read(pCurve, (curve * laneFactor.first() + laneOffset.first()) * reciprocal + fIndexOffset);
        };
        return {grid(stageCurves.first, Vec4::splat<2>(factor), Vec4::splat<2>(offset)),
                grid(stageCurves.second, Vec4::splat<3>(factor), Vec4::splat<3>(offset))};
    }
};

// The mains supply: a reservoir charged by the rectified mains (a parabola per
// mains period, only while it exceeds the reservoir) and discharged by the
// power tubes, a choke into the filter capacitor, and a chain of three nodes
// that each follow a weighted copy of the one before (the filter capacitor,
// node a, node b), all from the values of the previous step.
struct TubeSupply {
    float fBPlus = 0.0f;
    float fReservoir = 0.0f;
    float fChoke = 0.0f;
    float fFilter = 0.0f;
    Vec4 vNodes;       // a, b, c, unused
    Vec4 vNodeWeights; // weight of each node's source
    Vec4 vNodeCorners;
    float fChokeCorner = 0.0f;
    float fHumPhase = 0.0f;     // -1 .. 1
    float fHumIncrement = 0.0f; // 2 x mains frequency x T (setHumIncrement)
    // The increment in every lane, in lanes 0..2, 0..1 and 0 (the others 0),
    // for nextFrameMains().
    Vec4 vHumSteps[4];
    float fCharge = 0.0f;       // R
    float fDischarge = 0.0f;    // D (negative)

    static constexpr float c_fChokeLoss = 0.84f;

    void step(float tubeCurrent) { stepWithMains(tubeCurrent, nextMains()); }

    // The hum phase's next value and the rectified mains' parabola at it
    // (B+ (1 - phase^2), before the reservoir is taken off).
    float nextMains()
    {
        fHumPhase = nextPhase(fHumPhase);
        return fBPlus * (1.0f - fHumPhase * fHumPhase);
    }
    // A phase one step on, wrapped at 1 into -1 .. 1.
    float nextPhase(float phase) const
    {
        phase += fHumIncrement;
        if (phase >= 1.0f)
            phase -= 2.0f;
        return phase;
    }
    void setHumIncrement(float increment)
    {
        fHumIncrement = increment;
        vHumSteps[0] = Vec4(increment);
        vHumSteps[1] = Vec4(increment, increment, increment, 0.0f);
        vHumSteps[2] = Vec4(increment, increment, 0.0f, 0.0f);
        vHumSteps[3] = Vec4(increment, 0.0f, 0.0f, 0.0f);
    }
    // The next four, for a kernel that steps its supply four times a frame:
    // lane 3 the first, as the frame's inputs (the same operations as
    // nextMains(), the parabola formed for all four at once). The phases in
    // one vector, each lane the sum of the phase and its steps' increments
    // in their order, a lane past its own steps adding 0 (which moves no
    // phase). The phase only grows and stays below 1, so no step of the four
    // wraps unless the last would: those frames (one in several hundred at
    // the least) take the steps one by one.
    Vec4 nextFrameMains()
    {
        Vec4 p = ((Vec4(fHumPhase) + vHumSteps[0]) + vHumSteps[1]) + vHumSteps[2] + vHumSteps[3];
        if (p.first() >= 1.0f) [[unlikely]]
            p = wrappingPhases();
        fHumPhase = p.first();
        return Vec4(fBPlus) * (Vec4(1.0f) - p * p);
    }

    void stepWithMains(float tubeCurrent, float parabola)
    {
        stepNodes();
        stepReservoirAndFilter(tubeCurrent, parabola);
    }
    // stepWithMains() in two parts, for a kernel that takes the nodes
    // earlier: the nodes, each from its source as the step before left it
    // (so they do not wait for this step's reservoir), then the reservoir,
    // the choke and the filter.
    void stepNodes()
    {
        const __m128 n = vNodes.get();
        // (filter, a, b, c): each node's source from before this step.
        // (The filter in a register's low lane: through _mm_set_ss the compiler
        // takes it through an integer register, two transfers on the supply's
        // chain.)
        const Vec4 sources = _mm_move_ss(_mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 1, 0, 0)), lowLane(fFilter));
        vNodes += vNodeCorners * (vNodeWeights * sources - vNodes);
    }
    void stepReservoirAndFilter(float tubeCurrent, float parabola)
    {
        stepReservoir(tubeCurrent, parabola);
        fChoke += fChokeCorner * (fReservoir - c_fChokeLoss * fChoke - fFilter);
        fFilter += fChokeCorner * fChoke;
    }
    // The reservoir alone, for a kernel whose supply nodes are its own (the
    // choke, the filter and the nodes stay as they are).
    void stepReservoir(float tubeCurrent, float parabola)
    {
        const float mains = parabola - fReservoir;
        // max(mains, 0) with the operands in this order is mains > 0 ? mains : 0
        // in one instruction.
        const float charging = _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(mains), _mm_setzero_ps()));
        fReservoir += fDischarge * tubeCurrent + fCharge * charging;
    }
    float node(int i) const { return vNodes.lane(i); }

private:
    // The frame's four phases (fourth, third, second, first) step by step.
    Vec4 wrappingPhases() const
    {
        float phase = fHumPhase;
        __m128 phases[4];
        for (int i = 0; i < 4; ++i) {
            phase = nextPhase(phase);
            phases[i] = lowLane(phase);
        }
        return _mm_movelh_ps(_mm_unpacklo_ps(phases[3], phases[2]), _mm_unpacklo_ps(phases[1], phases[0]));
    }
};

// The speaker load: the cabinet's impedance as three parallel sections
// (lanes 0..2; lane 3 idle), each y = d + z1, z1 <- b1 d + a1 y + z2,
// z2 <- b2 d + a2 y, summed with the section gains.
struct SpeakerLoad {
    Vec4 vB1, vB2, vA1, vA2;
    Vec4 vC1, vC2; // b1 + a1, b2 + a2
    Vec4 vGain;
    float fGainSum = 0.0f; // the section gains summed, kept with vGain
    Vec4 vZ1, vZ2; // states

    // All coefficients 0 and gains (0, 0, 1): the load passes d unchanged.
    // The filter states stay as they are.
    void setFlat();
    // Sections from a 24-float impedance row with the bilinear map
    // w = (L + s) / (L - s); the denominators' imaginary parts are kept at
    // least minDamping away from the real axis.
    void setFromRow(const float* row, float bilinear, float minDamping);
    void setGain(int section, float gain);
    void clearStates()
    {
        vZ1 = Vec4::zero();
        vZ2 = Vec4::zero();
    }

    // The gains over the sections' first states: the part of the output that
    // does not wait for this step's d (the output is d times fGainSum plus
    // this).
    float statesTerm() const { return (vGain * vZ1).sum(); }

    // A follower y += (run(d) - y) x c of the load's output for d = (p - n) x
    // scale, as one product and one sum on p - n. The states are not moved
    // (run() does that).
    float follow(float y, float c, float p, float n, float scale) const
    {
        const float rest = (statesTerm() - y) * c + y;
        return (p - n) * (scale * fGainSum * c) + rest;
    }

    float run(float d)
    {
        const float output = (vGain * (Vec4(d) + vZ1)).sum();
        advance(d);
        return output;
    }

    // run() for a kernel that took statesTerm() before this step's d was
    // known: the output from that term. The states move in a shorter form
    // than run() moves them: z1 <- (b1 + a1) d + a1 z1 + z2, z2 <- (b2 +
    // a2) d + a2 z1 (the section's output d + z1 is not formed on the way).
    float runFrom(float d, float states)
    {
        const Vec4 in(d);
        const Vec4 z1 = vZ1;
        vZ1 = vC1 * in + vA1 * z1 + vZ2;
        vZ2 = vC2 * in + vA2 * z1;
        return d * fGainSum + states;
    }

private:
    void advance(float d)
    {
        const Vec4 in(d);
        const Vec4 y = in + vZ1;
        vZ1 = vB1 * in + vA1 * y + vZ2;
        vZ2 = vB2 * in + vA2 * y;
    }

    void setGains(Vec4 gains)
    {
        vGain = gains;
        fGainSum = gains.sum();
    }
};

// The splitter halves' part of a step, for a kernel whose stages carry the
// halves in lanes 2 and 3 with a coupling (lanes 0 and 1) into the push-pull
// grids, and whose speaker-load follower enters the halves' inputs as
// x x weight + rest (x a value of the follower one subtraction away).
struct tSplitterStep {
    Vec4 others;  // the stages' inputs without the follower's part
    Vec4 weights; // the follower's weight per lane (0 on lanes 0 and 1)
    Vec4 x;       // the follower's value as it enters, in every lane
    Vec4 supply, reciprocal; // the stages' supplies and their reciprocals
    float powerReciprocal = 0.0f;
    float drive = 0.0f; // the coupled halves' gain into the power grids
};

// The follower's next value on one short chain: the halves' grid index as
// one product and one sum, their curves into the power grids likewise
// (PushPull::curvesFromStages), the load into the follower through its gain
// sum (SpeakerLoad::follow); then every state in its own form: the stages
// (lanes 0 and 1 as run() computes them), the coupling, the load and the
// supply. Returns the load's output.
inline float splitterIntoLoad(const tSplitterStep& step, TubeStages& stages, Vec4& coupling, float couplingCorner,
                              const PushPull& power, SpeakerLoad& load, TubeSupply& mains, float& follower,
                              float followerCorner)
{
    const Vec4 restIndex = stages.gridIndex(step.others, step.reciprocal);
    const Vec4 index = step.x * (step.weights * step.reciprocal * stages.vScale) + restIndex;
    CurveLookup::tPair halves;
    const Vec4 curve = stages.readHalvesApart(restIndex, index, halves);
    const auto [push, pull] = power.curvesFromStages(halves, step.supply, stages.vPlate, stages.vPlateCorner,
                                                     Vec4(_mm_movelh_ps(coupling.get(), coupling.get())),
                                                     Vec4(0.0f, 0.0f, step.drive, step.drive), mains.fFilter,
                                                     step.powerReciprocal);
    const float reservoir = mains.fReservoir;
    follower = load.follow(follower, followerCorner, push, pull, reservoir);

    stages.settle(step.others + step.x * step.weights, curve, step.supply);
    OnePole::highPass(coupling, Vec4(_mm_movehl_ps(Vec4::zero().get(), stages.vPlate.get())), Vec4(couplingCorner));
    const float current0 = push * reservoir;
    const float current1 = pull * reservoir;
    const float output = load.run(current0 - current1);
    mains.step(current0 + current1);
    return output;
}

// A speaker-load row as the cabinet head hands it over (null: flat).
struct tSpeakerRow {
    int32_t iType = 0;
    bool bHasRow = false;
    float fRow[24] = {};

    static constexpr int32_t c_iDirectBox = 25; // "D.I.-BOX": no speaker
    bool isFlat() const { return !bHasRow || iType == c_iDirectBox; }

    // The row as handed over: a type and 24 floats, or null.
    static tSpeakerRow from(int32_t type, const float* model)
    {
        tSpeakerRow row;
        row.iType = type;
        row.bHasRow = model != nullptr;
        if (model != nullptr) {
            for (int i = 0; i < 24; ++i)
                row.fRow[i] = model[i];
        }
        return row;
    }
};

struct tTubeRateSetting {
    float fSampleRate = 0.0f;
    int32_t iControlPeriod = 0;
};

// How a kernel forms its corner factor W.
enum class eCornerFactor { ePeriodTimesTwoPi, eTwoPiOverRate };

template <class Kernel, int RampVectors = 2, eCornerFactor CornerRule = eCornerFactor::ePeriodTimesTwoPi>
class TubeKernel : public EffectKernel<Kernel> {
public:
    static constexpr int c_iSubSteps = 4;
    static constexpr float c_fInputScale = 1.0f;

    static float Hermite(int tap, float x) { return CatmullRom::Hermite(tap, x); }

    bool init() override
    {
        m_aNoise.reset();
        m_aInput.clear();
        m_aDecimator.clear();
        m_aRamp.clear();
        m_aStagedRates.clear();
        m_aStagedRow.clear();
        m_aRates = TubeRates();
        m_aRow = tSpeakerRow();
        m_bSpeakerLoadSet = false;
        m_aLoad.setFlat();
        m_aLoad.clearStates();
        std::atomic_ref<uint32_t>(m_uChangedKnobs).store(0, std::memory_order_relaxed);
        std::atomic_ref<bool>(m_bResumeStaged).store(false, std::memory_order_relaxed);
        m_aSupply = TubeSupply();
        kernel().initModel();
        kernel().applyKnobs(c_uAllKnobs);
        kernel().applySpeakerLoad();
        // Silent until the next speaker load (the rack's recompile hands one
        // over before the kernel runs).
        m_fOutputCoupling = 0.0f;
        return EffectBase::init();
    }

    // Staged: the next control tick takes the rates stored in the base.
    void updateRateDependantValues() override
    {
        m_aStagedRates.post({this->m_fSampleRate, this->m_iControlPeriod});
    }

    // Staged: the next control tick restores the quiescent state and fades in.
    void resume() override
    {
        std::atomic_ref<bool>(m_bResumeStaged).store(true, std::memory_order_release);
        EffectBase::resume();
    }

    // The cabinet head's speaker load (any thread; null or type 25: flat).
    void setCabinetImpedance(int cabinetType, const float* model)
    {
        m_aStagedRow.post(tSpeakerRow::from(cabinetType, model));
    }

    void onControlRate()
    {
        tTubeRateSetting setting;
        const bool newRates = m_aStagedRates.take(setting) && applyRates(setting);
        const uint32_t changed = std::atomic_ref<uint32_t>(m_uChangedKnobs).exchange(0, std::memory_order_acquire);
        if (changed != 0 || newRates)
            kernel().applyKnobs(newRates ? c_uAllKnobs : changed);
        tSpeakerRow row;
        const bool newRow = m_aStagedRow.take(row);
        if (newRow) {
            m_aRow = row;
            m_bSpeakerLoadSet = true;
        }
        // The load's sections follow the rate; a kernel stays silent until a
        // load is handed over after init.
        if (newRow || (newRates && m_bSpeakerLoadSet))
            kernel().applySpeakerLoad();
        if (std::atomic_ref<bool>(m_bResumeStaged).exchange(false, std::memory_order_acquire)) {
            m_aInput.clear();
            m_aDecimator.clear();
            m_aLoad.clearStates();
            m_aSupply.fHumPhase = 0.0f;
            kernel().applyResume();
            m_aOutputDC.restart();
            m_aRamp.setCurrent(0.0f);
            m_aRamp.requestStart();
        }
        m_aRamp.tick();
    }

    // One buffer: per input frame, the four sub-steps and the decimation.
    // Defined below the class; a kernel's own file instantiates it beside its
    // sub-step (declared inline, so that code built position-independent may
    // inline it) and the whole oversampled loop compiles as one function,
    // twice: for the baseline processor, and in the AVX encoding of the same
    // operations (three operands, so fewer register copies; no fused
    // multiply-add, so the same bits), taken where the processor has it.
    void processBuffer(const float* const* in, float** out, int frames);

    // For inspection.
    const TubeRates& rates() const { return m_aRates; }
    const ParamRamp<RampVectors>& ramp() const { return m_aRamp; }
    const TubeSupply& supply() const { return m_aSupply; }
    const SpeakerLoad& speakerLoad() const { return m_aLoad; }
    float outputCoupling() const { return m_fOutputCoupling; }
    uint32_t noiseRegister() const { return m_aNoise.registerValue(); }
    bool hasStagedRates() const { return m_aStagedRates.isPosted(); }

protected:
    static constexpr uint32_t c_uAllKnobs = 0xFFFFFFFFu;

    // Setter side: the knob's value (normalised 0..1, a bool as 0 or 1).
    void setKnob(int knob, float value)
    {
        std::atomic_ref<float>(m_fKnob[knob]).store(value, std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(m_uChangedKnobs).fetch_or(1u << knob, std::memory_order_release);
    }
    // The value a knob has after init (no change is marked).
    void presetKnob(int knob, float value) { m_fKnob[knob] = value; }
    float knob(int knob) const
    {
        return std::atomic_ref<float>(const_cast<float&>(m_fKnob[knob])).load(std::memory_order_relaxed);
    }
    static bool isChanged(uint32_t mask, int knob) { return (mask & (1u << knob)) != 0; }

    // The common laws of the supply (v normalised 0..1).
    static float variacVoltage(float v, float span, float floor)
    {
        const float bPlus = (v - 0.5f) * span + 0.5f * span;
        return bPlus > floor ? bPlus : floor;
    }
    void applyMains(float v) { m_aSupply.setHumIncrement(2.0f * (v >= 0.5f ? 60.0f : 50.0f) * m_aRates.fPeriod); }

    // The flat or the cabinet's load; returns the row's coupling entry (1
    // for the flat load).
    float applySpeakerSections()
    {
        if (m_aRow.isFlat()) {
            m_aLoad.setFlat();
            return 1.0f;
        }
        m_aLoad.setFromRow(m_aRow.fRow, 0.31830987f * m_aRates.fOversampledRate,
                           m_aRates.fOversampledRate * 7.936502e-5f);
        return m_aRow.fRow[23];
    }
    const tSpeakerRow& speakerRow() const { return m_aRow; }

    float fixedCorner(float note) const { return m_aRates.corner(note); }

    // Once per input frame after the decimation: the frame's output, the
    // decimated value itself unless a kernel has work of its own there.
    float finishFrame(float decimated) { return decimated; }
    Vec4 scaleSubSteps(Vec4 outputs) const { return outputs; }
    void beginFrame(const float* /*u*/, const float* /*noise*/) {}

    TubeRates m_aRates;
    TubeNoise m_aNoise;
    Upsampler<4> m_aInput;
    Decimator<4> m_aDecimator;
    ParamRamp<RampVectors> m_aRamp;
    TubeSupply m_aSupply;
    SpeakerLoad m_aLoad;
    float m_fOutputCoupling = 0.0f;

private:
    Kernel& kernel() { return static_cast<Kernel&>(*this); }

    [[gnu::flatten]] void runBuffer(const float* const* in, float** out, int frames);
    [[gnu::flatten, gnu::target("avx")]] void runBufferAvx(const float* const* in, float** out, int frames);
    void bufferLoop(const float* const* in, float** out, int frames);
    // One input frame (the sanitized sum of the channels): its sub-steps and
    // its output, on the kernel's loop states (tNoLoopStates for a kernel
    // whose sub-steps use its members).
    struct tNoLoopStates {};
    template <class States, class Ramping>
    float frame(States& states, Ramping ramping, float x);
    // The same for a kernel that runs the next frame's head ahead, with the
    // next frame's input x (Ahead) or without one.
    static constexpr bool c_bHeadAhead = requires { &Kernel::beforeLastStep; };
    template <class States>
    void frameHead(States& states, float x);
    template <bool Ahead, class States, class Ramping>
    float frameWithHeadAhead(States& states, Ramping ramping, float next);

    // False (nothing changes) for a rate or period that cannot be run.
    bool applyRates(const tTubeRateSetting& setting)
    {
        if (!(setting.fSampleRate > 0.0f) || setting.iControlPeriod < 1)
            return false;
        m_aRates.fSampleRate = setting.fSampleRate;
        m_aRates.iControlPeriod = setting.iControlPeriod;
        m_aRates.fOversampledRate = 4.0f * setting.fSampleRate;
        m_aRates.fPeriod = 1.0f / m_aRates.fOversampledRate;
        m_aRates.fCornerFactor = CornerRule == eCornerFactor::ePeriodTimesTwoPi
                                     ? OnePole::cornerFactor(m_aRates.fPeriod)
                                     : OnePole::c_fTwoPi / m_aRates.fOversampledRate;
        m_aRamp.setDuration(0.02, setting.fSampleRate, setting.iControlPeriod, c_iSubSteps);
        m_aOutputDC.setSampleRate(setting.fSampleRate);
        m_aOutputDC.restart();
        kernel().applyFixedCorners();
        return true;
    }

    // The stages rest off zero and their offset follows the playing: the
    // output leaves without it.
    DCBlocker m_aOutputDC;
    float m_fKnob[32] = {};
    uint32_t m_uChangedKnobs = 0;
    bool m_bResumeStaged = false;
    StagedValue<tTubeRateSetting> m_aStagedRates;
    StagedValue<tSpeakerRow> m_aStagedRow;
    tSpeakerRow m_aRow;
    bool m_bSpeakerLoadSet = false; // a load was handed over since init
};

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
void TubeKernel<Kernel, RampVectors, CornerRule>::processBuffer(const float* const* in, float** out, int frames)
{
    // Until a control tick has taken the first rates there is no circuit to
    // run (every corner and the supply's step are 0): the buffer is silence
    // and the states stay as init left them, so the kernel sounds from its
    // first tick on as if the buffer had not come.
    if (!(m_aRates.fOversampledRate > 0.0f)) {
        for (int c = 0; c < 2; ++c)
            std::fill_n(out[c], frames, 0.0f);
        return;
    }
    if (CpuFeatures::hasAvx())
        runBufferAvx(in, out, frames);
    else
        runBuffer(in, out, frames);
}

// flatten: every call the loop makes (the sub-step, the decimator, the
// output blocker) is inlined where the sub-step is visible.
template <class Kernel, int RampVectors, eCornerFactor CornerRule>
[[gnu::flatten]] void TubeKernel<Kernel, RampVectors, CornerRule>::runBuffer(const float* const* in, float** out,
                                                                              int frames)
{
    bufferLoop(in, out, frames);
}

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
[[gnu::flatten, gnu::target("avx")]] void
TubeKernel<Kernel, RampVectors, CornerRule>::runBufferAvx(const float* const* in, float** out, int frames)
{
    bufferLoop(in, out, frames);
}

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
void TubeKernel<Kernel, RampVectors, CornerRule>::bufferLoop(const float* const* in, float** out, int frames)
{
    SanitizedStereo input;
    const auto run = [&](auto& states, auto ramping) {
        input.forStretches(in, 0, frames, [&](int start, int n) {
            const float* left = input.left();
            const float* right = input.right();
            const auto put = [&](int i, float o) {
                out[0][start + i] = o;
                out[1][start + i] = o;
            };
            if constexpr (c_bHeadAhead) {
                // The stretch's last frame has no next sample at hand.
                frameHead(states, left[0] + right[0]);
                kernel().takeHead(states);
                for (int i = 0; i + 1 < n; ++i)
                    put(i, frameWithHeadAhead<true>(states, ramping, left[i + 1] + right[i + 1]));
                put(n - 1, frameWithHeadAhead<false>(states, ramping, 0.0f));
            } else {
                for (int i = 0; i < n; ++i)
                    put(i, frame(states, ramping, left[i] + right[i]));
            }
        });
    };
    if constexpr (requires { typename Kernel::tLoopStates; }) {
        typename Kernel::tLoopStates states = kernel().loopStates();
        if constexpr (c_bHeadAhead)
            kernel().endFrame(states);
        if (m_aRamp.clock().ticksLeft() > 0)
            run(states, std::true_type());
        else
            run(states, std::false_type());
        kernel().keepLoopStates(states);
    } else {
        tNoLoopStates none;
        run(none, std::false_type());
    }
}

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
template <class States, class Ramping>
float TubeKernel<Kernel, RampVectors, CornerRule>::frame(States& states, Ramping ramping, float x)
{
    m_aInput.push(Kernel::c_fInputScale * x);
    // Lane 3 is the first sub-step (a quarter of the way), lane 0 the
    // last; the decimator takes the outputs newest first likewise.
    // The four outputs are gathered in registers: a vector read back
    // from four one-lane stores cannot be forwarded from the store buffer.
    Vec4 points;
    m_aInput.points(&points);
    alignas(16) float u[4];
    alignas(16) float noise[4];
    points.store(u);
    const Vec4 noiseSigns = m_aNoise.nextFrameSigns();
    TubeNoise::scaled(noiseSigns, 1.0f).store(noise);
    constexpr bool own = !std::is_same_v<States, tNoLoopStates>;
    if constexpr (own)
        kernel().beginFrame(states, u, noiseSigns);
    else
        kernel().beginFrame(u, noise);
    const auto step = [&](int row) {
        if constexpr (own)
            return kernel().subStep(states, ramping, u[row], noise[row], row);
        else
            return kernel().subStep(u[row], noise[row], row);
    };
    const float y3 = step(3);
    const float y2 = step(2);
    const float y1 = step(1);
    const float y0 = step(0);
    return m_aOutputDC.process(kernel().finishFrame(m_aDecimator.push(kernel().scaleSubSteps(Vec4(y0, y1, y2, y3)))));
}

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
template <class States>
void TubeKernel<Kernel, RampVectors, CornerRule>::frameHead(States& states, float x)
{
    m_aInput.push(Kernel::c_fInputScale * x);
    Vec4 points;
    m_aInput.points(&points);
    alignas(16) float u[4];
    points.store(u);
    kernel().beginFrameAhead(states, u, m_aNoise.nextFrameSigns());
}

template <class Kernel, int RampVectors, eCornerFactor CornerRule>
template <bool Ahead, class States, class Ramping>
float TubeKernel<Kernel, RampVectors, CornerRule>::frameWithHeadAhead(States& states, Ramping ramping, float next)
{
    const auto step = [&](int row) { return kernel().subStep(states, ramping, 0.0f, 0.0f, row); };
    const float y3 = step(3);
    const float y2 = step(2);
    const float y1 = step(1);
    kernel().beforeLastStep(states);
    if constexpr (Ahead)
        frameHead(states, next);
    const float y0 = step(0);
    const float o =
        m_aOutputDC.process(kernel().finishFrame(m_aDecimator.push(kernel().scaleSubSteps(Vec4(y0, y1, y2, y3)))));
    kernel().endFrame(states);
    if constexpr (Ahead)
        kernel().takeHead(states);
    return o;
}

} // namespace QZ::DSP
