#include "dsp/src/VaneJCM_DSP.h"

namespace QZ::DSP {

namespace {

constexpr int c_jcmFirstCurve = 11;
constexpr int c_jcmBlockCurves[4] = {9, 24, 13, 14};
constexpr int c_jcmPowerCurve = 15;
constexpr float c_jcmFirstScale = 6753.47656f;
constexpr float c_jcmFirstOffset = 161.28f;
constexpr float c_jcmFirstBias = 0.0367346928f;
constexpr float c_jcmBlockScale[4] = {1941.96484f, 7731.07178f, 11046.8867f, 12112.666f};
constexpr float c_jcmBlockOffset[4] = {84.992f, 209.408f, 183.808f, 123.392f};
// Fixed grid offsets of the block (volts), held as constant cathode states.
constexpr float c_jcmGridOffset[4] = {2.9f, 1.05f, 0.0f, 0.0f};
// Corners: stage 1 coupling 2.575 Hz (note -20), plate 7040 Hz (117), bias
// 87.3 Hz (41); block couplings 8.18 Hz (0), 46.2 Hz (30); block plates
// 14080 Hz (129) and 21096 Hz (136).
constexpr float c_jcmBlockCouplingNote[4] = {0.0f, 0.0f, 30.0f, 30.0f};
constexpr float c_jcmBlockPlateNote[4] = {129.0f, 136.0f, 136.0f, 136.0f};
// Tone stack: K (1.6 Hz, bass, 2794 Hz, 740 Hz) and M2 (415 Hz, ramped,
// 8.18 Hz, bright).
constexpr float c_jcmKNote[4] = {-28.0f, 0.0f, 101.0f, 78.0f};
constexpr float c_jcmMNote0 = 68.0f;
constexpr float c_jcmMNote2 = 0.0f;
constexpr float c_jcmToneDriverMix = -0.369f;
constexpr float c_jcmPowerNote = 43.0f;
constexpr float c_jcmGridScale = 3919.59033f;
constexpr float c_jcmScreenShare = 0.12f;
constexpr float c_jcmPowerIndexOffset = 79.36f;
constexpr float c_jcmDrive = 0.5623f;
// The feedback follower: note 65 with a fixed factor, 0.0995 at every rate.
constexpr float c_jcmFeedbackFactor = 0.00028494329f;
constexpr float c_jcmVariacSpan = 790.0f;
constexpr float c_jcmBiasPerVolt = -0.07848f;
constexpr float c_jcmBiasOffset = 14.6f;
constexpr float c_jcmSagCentre = 27.0f;
constexpr float c_jcmResponseOffset = 40.0f;
constexpr float c_jcmDischarge = -476.4f;
constexpr float c_jcmCouplingFactor = 0.0005f;
constexpr float c_jcmDenormalGuard = 1e-12f;
// The least magnitude of a supply voltage whose reciprocal scales a grid:
// far below any voltage the circuit passes through except an exact zero,
// and with a finite reciprocal whose products stay finite.
constexpr float c_jcmLeastSupply = 1e-20f;
// Boost: coupling of the boosted stage at 117 Hz, else 4.86 Hz.
constexpr float c_jcmBoostOnCorner = 117.0f;
constexpr float c_jcmBoostOffCorner = 4.86f;
// Resume (fractions of B+). The first stage starts at its operating point,
// the level its tone states (M2 lanes 2 and 3) are set to.
constexpr float c_jcmIdleFirstPlate = 0.5128f;
constexpr float c_jcmIdleN3 = 0.6913f;

// The reciprocal of supply voltages moved c_jcmLeastSupply away from zero
// on their own side. At the extreme settings the reservoir swings through
// zero; the reciprocal of an exact zero is infinite, and its product with a
// grid of zero (NaN) would leave the whole circuit NaN for good. The shift
// leaves every voltage above about 2e-13 V as it is (it is below half the
// voltage's last bit) and takes three operations where a clamp of the
// magnitude took four; the sign is taken with a mask that the instruction
// reads from memory.
Vec4 supplyReciprocal(Vec4 v)
{
    const Vec4 least = _mm_or_ps(_mm_and_ps(v, _mm_set1_ps(-0.0f)), _mm_set1_ps(c_jcmLeastSupply));
    return exactReciprocal(v + least);
}

// v lane row in lane 0 (the other lanes as they come) for a row of the
// frame (0 .. 3) that is a constant where the sub-step is inlined: one
// shuffle, none for row 0.
Vec4 rowInLowLane(Vec4 v, int row)
{
    switch (row) {
    case 3:
        return Vec4::splat<3>(v);
    case 2:
        return Vec4::splat<2>(v);
    case 1:
        return Vec4::splat<1>(v);
    default:
        return v;
    }
}

// Lane i of v as a float that the compiler takes as it is: a read takes its
// position's entry and its line from one register (a lane taken out of a
// vector is otherwise taken out twice, once for each).
template <int i>
float laneValue(Vec4 v)
{
    float x = Vec4::splat<i>(v).first();
    asm("" : "+x"(x));
    return x;
}

// The block's supplies as the nodes give them: N3, N2, N1, N1.
Vec4 frameSupply(const TubeSupply& mains)
{
    const float n1 = mains.node(0);
    return Vec4(mains.node(2), mains.node(1), n1, n1);
}

} // namespace

void VaneJCM::initModel()
{
    // Every curve in line form: the fraction of each read is not formed,
    // which takes two operations off each of the reads on the follower's loop.
    for (int l = 0; l < 4; ++l)
        m_aBlock.pCurve[l] = tubeLines(c_jcmBlockCurves[l]);
    m_pRestCurves[0] = m_aBlock.pCurve[0];
    m_pRestCurves[1] = m_aBlock.pCurve[1];
    m_aFirst = TubeStage();
    m_aFirst.pCurve = tubeLines(c_jcmFirstCurve);
    m_aFirst.fScale = c_jcmFirstScale;
    m_aFirst.fOffset = c_jcmFirstOffset;
    m_aFirst.fCathodeFactor = c_jcmFirstBias;
    m_aBlock.vScale = Vec4::load(c_jcmBlockScale);
    m_aBlock.vOffset = Vec4::load(c_jcmBlockOffset);
    m_aBlock.vCathodeFactor = Vec4::zero();
    m_aBlock.vCathodeCorner = Vec4::zero();
    m_aBlock.vCoupling = m_aBlock.vPlate = Vec4::zero();
    m_aBlock.vInputCorner = m_aBlock.vPlateCorner = Vec4::zero();
    m_aBlock.vCathode = Vec4::load(c_jcmGridOffset);
    // The step forms the power index from its own constants: of the power
    // stage it reads the curve and the bias.
    m_aPower.pCurve = tubeLines(c_jcmPowerCurve);
    m_vFrontTone = m_vStackTone = m_vPowerCoupling = Vec4::zero();
    m_vFrontToneCorner = m_vStackToneCorner = Vec4::zero();
    m_vPowerCorner = Vec4::zero();
    m_fFeedback = 0.0f;
    m_fFeedbackCorner = OnePole::coeff(tubeFreq(65.0f), c_jcmFeedbackFactor);
    // Chain: W -> N1 (0.83) -> N2 (0.9) -> N3 (0.97).
    m_aSupply.vNodeWeights = Vec4(0.83f, 0.9f, 0.97f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_vPowerReciprocal = Vec4::zero();
    for (float& c : m_aFixedCorner)
        c = 0.0f;
    m_aModel = tModel();
    for (int k = ePreVolume; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eHz, 0.0f);
    presetKnob(eHiGain, 0.0f);
}

void VaneJCM::applyFixedCorners()
{
    m_aFirst.fInputCorner = fixedCorner(-20.0f);
    m_aFirst.fPlateCorner = fixedCorner(117.0f);
    m_aFirst.fCathodeCorner = fixedCorner(41.0f);
    alignas(16) float plate[4];
    for (int l = 0; l < 4; ++l) {
        plate[l] = fixedCorner(c_jcmBlockPlateNote[l]);
        m_aFixedCorner[l] = fixedCorner(c_jcmKNote[l]);
    }
    m_aBlock.vPlateCorner = Vec4::load(plate);
    m_aFixedCorner[4] = fixedCorner(c_jcmMNote0);
    m_aFixedCorner[6] = fixedCorner(c_jcmMNote2);
    m_vPowerCorner = Vec4(fixedCorner(c_jcmPowerNote));
    m_fFeedbackScale = m_aLoad.fGainSum * m_fFeedbackCorner;
    applyCorners();
}

// The corners of the block's couplings and the tone stack, fixed ones and
// those the knobs set.
void VaneJCM::applyCorners()
{
    m_aBlock.vInputCorner = Vec4(m_aModel.fBoostCorner, fixedCorner(c_jcmBlockCouplingNote[1]),
                                 fixedCorner(c_jcmBlockCouplingNote[2]), fixedCorner(c_jcmBlockCouplingNote[3]));
    const float* f = m_aFixedCorner;
    // The K corners are f[0 .. 3] with lane 1 the bass corner, the M2 corners
    // f[4], the ramped A lane 3, f[6] and the bright corner, in the lanes of
    // m_vFrontTone and m_vStackTone (whose lane 3 takes A lane 3 in the audio
    // path).
    m_vFrontToneCorner = Vec4(f[6], f[3], m_aModel.fBrightCorner, m_aModel.fBassCorner);
    m_vStackToneCorner = Vec4(f[0], f[4], f[2], 0.0f);
}

void VaneJCM::applyLevels()
{
    m_aRamp.setTargetOnly(6, m_aModel.fPreLevel * m_aModel.fBoost);    // B2
    m_aRamp.setTargetOnly(7, m_aModel.fBrightLevel * m_aModel.fBoost); // B3
}

void VaneJCM::applyToneWeights()
{
    const float master = m_aModel.fMaster;
    const float mid = m_aModel.fMid;
    m_aRamp.setTargetOnly(1, master * mid);                                        // A1: mid
    m_aRamp.setTargetOnly(5, master * (m_aModel.fBassLevel - mid));                // B1: bass
    m_aRamp.setTargetOnly(2, master * m_aModel.fTreble * (0.89125f - mid));        // A2: treble
}

// The presence splits the feedback between its direct path (A0) and its
// low-passed one (B0, through M2 lane 0). The stack takes both as the
// follower's weight through the stack, A0 + B0 x corner, and the low-pass
// state's share B0 (1 - corner): the ramp carries those two in lanes 0 and 4,
// so that a sub-step forms neither (the ramp moves them as straight lines
// from where they are, as it would move A0 and B0).
void VaneJCM::applyPresence()
{
    const float presence = knob(ePresence);
    const float direct = (1.0f - presence) * 0.00389367f; // A0
    const float lowPassed = presence * 0.00389367f;      // B0
    const float corner = m_aFixedCorner[4];
    m_aRamp.setTargetOnly(0, direct + lowPassed * corner);
    m_aRamp.setTargetOnly(4, lowPassed * (1.0f - corner));
}

void VaneJCM::applyGridBias()
{
    m_aPower.fGridBias =
        (m_aSupply.fBPlus * m_aModel.fBiasFactor * c_jcmBiasPerVolt - c_jcmBiasOffset) * c_jcmGridScale;
}

void VaneJCM::applySagRate()
{
    m_aSupply.fCharge =
        1000.0f * tubeGain(0.5f * m_aModel.fResponse - c_jcmResponseOffset + m_aModel.fSag) * m_aRates.fPeriod;
}

void VaneJCM::applyKnobs(uint32_t mask)
{
    if (isChanged(mask, ePreVolume)) {
        const float v = knob(ePreVolume);
        // 0.018197 = gain(-34.8): the level is practically 0 at 0.
        m_aModel.fPreLevel = 0.6652359f * (tubeGain(34.8f * v - 34.8f) - 0.018197f);
        m_aModel.fBrightLevel = tubeGain(32.5f - 30.4f * v) * m_aModel.fPreLevel - m_aModel.fPreLevel;
        m_aModel.fBrightCorner = fixedCorner(124.0f - 34.0f * v);
        applyLevels();
    }
    if (isChanged(mask, eMaster)) {
        // 0.0066069346 is about gain(-43.6): M(1) = 2.
        m_aModel.fMaster = 2.0133018f * (tubeGain(43.6f * knob(eMaster) - 43.6f) - 0.0066069346f);
        applyToneWeights();
    }
    if (isChanged(mask, eBass)) {
        const float b = knob(eBass);
        m_aModel.fBassCorner = fixedCorner(38.0f - 20.0f * b);
        m_aModel.fBassNote = 21.0f * (b - 1.0f) * (b - 1.0f) + 63.0f;
        m_aModel.fBassLevel = tubeGain(28.0f - 0.5f * m_aModel.fBassNote);
        m_aRamp.setTargetOnly(3, fixedCorner(m_aModel.fBassNote)); // A3: a ramped corner
        applyToneWeights();
    }
    if (isChanged(mask, eMid)) {
        const float m = knob(eMid);
        m_aModel.fMid = 0.43651584f * m * (1.7356f - 0.7356f * m);
        applyToneWeights();
    }
    if (isChanged(mask, eTreble)) {
        m_aModel.fTreble = knob(eTreble);
        applyToneWeights();
    }
    if (isChanged(mask, ePresence))
        applyPresence();
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_jcmVariacSpan, 5.0f);
        applyGridBias();
    }
    if (isChanged(mask, eSag)) {
        m_aModel.fSag = -40.0f * (knob(eSag) - 0.5f) + c_jcmSagCentre;
        applySagRate();
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        applySagRate();
        m_aSupply.fDischarge = c_jcmDischarge * tubeGain(0.5f * r - c_jcmResponseOffset) * m_aRates.fPeriod;
        m_aModel.fSupplyCorner[0] = fixedCorner(r - 5.0f);
        for (int i = 1; i < 4; ++i)
            m_aModel.fSupplyCorner[i] = fixedCorner(r - 56.0f);
        m_aSupply.fChokeCorner = m_aModel.fSupplyCorner[0];
        m_aSupply.vNodeCorners =
            Vec4(m_aModel.fSupplyCorner[1], m_aModel.fSupplyCorner[2], m_aModel.fSupplyCorner[3], 0.0f);
    }
    if (isChanged(mask, eBias)) {
        m_aModel.fBiasFactor = 2.0f - 2.32f * knob(eBias);
        applyGridBias();
    }
    if (isChanged(mask, eHiGain)) {
        // The level ramps; the coupling corner jumps at once.
        const bool on = knob(eHiGain) >= 0.5f;
        m_aModel.fBoost = on ? 10.0f : 1.0f;
        m_aModel.fBoostCorner = m_aRates.cornerHz(on ? c_jcmBoostOnCorner : c_jcmBoostOffCorner);
        applyLevels();
    }
    applyCorners();
    m_aRamp.requestStart();
}

void VaneJCM::applySpeakerLoad()
{
    m_fOutputCoupling = c_jcmCouplingFactor * applySpeakerSections();
    if (!speakerRow().isFlat()) {
        m_aLoad.setGain(0, c_fLoadSectionFactor * speakerRow().fRow[8]);
        m_aLoad.setGain(1, c_fLoadSectionFactor * speakerRow().fRow[17]);
    }
    m_fFeedbackScale = m_aLoad.fGainSum * m_fFeedbackCorner;
}

void VaneJCM::applyResume()
{
    const float bPlus = m_aSupply.fBPlus;
    const Vec4 scale(bPlus);
    m_aSupply.fReservoir = 0.9774f * bPlus;
    m_aSupply.fFilter = 0.9805f * bPlus;
    m_aSupply.fChoke = 1.0f;
    m_aSupply.vNodes = Vec4(0.8071f, 0.7196f, c_jcmIdleN3, 0.0f) * scale;
    m_vSupply = Vec4(c_jcmIdleN3, 0.7196f, 0.8071f, 0.8071f) * scale;
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_vPowerReciprocal = Vec4(1.0f / m_aSupply.fReservoir);
    m_aFirst.fCoupling = 0.0f;
    m_aFirst.fPlate = c_jcmIdleFirstPlate * bPlus;
    m_aFirst.fCathode = c_jcmFirstBias * (c_jcmIdleN3 - c_jcmIdleFirstPlate) * bPlus;
    m_aBlock.vCoupling = Vec4(0.0f, 0.3647f * bPlus, 0.0f, 0.0f);
    m_aBlock.vPlate = Vec4(0.5782f, 0.3737f, 0.5286f, 0.5315f) * scale;
    m_aBlock.vCathode = Vec4::load(c_jcmGridOffset);
    // K (0, 0.3737, 0.3737, 0.5782) and M2 (0, 0, 0.5127, 0.5129) of B+.
    m_vFrontTone = Vec4(0.5127f, 0.5782f, 0.5129f, 0.3737f) * scale;
    m_vStackTone = Vec4(0.0f, 0.0f, 0.3737f, 0.0f) * scale;
    m_vPowerCoupling = Vec4(0.5782f, 0.3737f, 0.5287f, 0.5314f) * scale;
    m_fFeedback = 0.0f;
}

// stackTone's corners with lane 3 the ramped A lane 3, in registers.
Vec4 VaneJCM::stackToneCorner(Vec4 a) const
{
    const __m128 pair = _mm_shuffle_ps(a, m_vStackToneCorner, _MM_SHUFFLE(2, 2, 3, 3)); // a3, a3, c2, c2
    return _mm_shuffle_ps(m_vStackToneCorner, pair, _MM_SHUFFLE(0, 2, 1, 0));
}

// The weights on frontTone's high-passes: (B lane 2, -, B lane 3, A lane 1)
// for M2 lanes 2 and 3 and K lane 1 (lane 1, the boosted plate's, is not
// weighted).
Vec4 VaneJCM::frontToneWeights(Vec4 a, Vec4 b)
{
    const __m128 levels = _mm_shuffle_ps(b, a, _MM_SHUFFLE(1, 1, 3, 2)); // b2, b3, a1, a1
    return _mm_shuffle_ps(levels, levels, _MM_SHUFFLE(2, 1, 0, 0));
}

// The weights on stackTone's M2 states and K lane 2's high-pass: (B lane 1,
// B lane 0, A lane 2, A lane 2).
Vec4 VaneJCM::stackToneWeights(Vec4 a, Vec4 b)
{
    return _mm_shuffle_ps(b, a, _MM_SHUFFLE(2, 2, 0, 1));
}

// The follower's weight (A lane 0) on the splitter sides (lanes 2 and 3).
Vec4 VaneJCM::followerWeights(Vec4 a)
{
    return Vec4(0.0f, 0.0f, a.first(), a.first());
}

VaneJCM::tLoopStates VaneJCM::loopStates() const
{
    tLoopStates s;
    s.first = m_aFirst;
    s.block = m_aBlock;
    s.frontPlates = m_aBlock.vPlate;
    s.mains = m_aSupply;
    s.load = m_aLoad;
    s.frontTone = m_vFrontTone;
    s.stackTone = m_vStackTone;
    s.powerCoupling = m_vPowerCoupling;
    s.supply = m_vSupply;
    s.reciprocal = m_vReciprocal;
    s.powerReciprocal = m_vPowerReciprocal;
    s.rampA = m_aRamp.current(0);
    s.rampB = m_aRamp.current(1);
    s.rampStepA = m_aRamp.step(0);
    s.rampStepB = m_aRamp.step(1);
    s.feedback = Vec4(m_fFeedback);
    s.restingStackCorner = stackToneCorner(s.rampA);
    s.restingFrontWeights = frontToneWeights(s.rampA, s.rampB);
    s.restingStackWeights = stackToneWeights(s.rampA, s.rampB);
    s.restingWeights = followerWeights(s.rampA);
    s.plateKeep = Vec4(1.0f) - m_aBlock.vPlateCorner;
    s.firstStates = Vec4(m_aFirst.fCathode, m_aFirst.fPlate, 0.0f, 0.0f);
    s.firstKeep = Vec4(1.0f - m_aFirst.fCathodeCorner, 1.0f - m_aFirst.fPlateCorner, 0.0f, 0.0f);
    s.firstCathodeFactor = m_aFirst.fCathodeFactor * m_aFirst.fCathodeCorner;
    // The follower's lanes of K and M2 are up to date: their first late
    // update (a high-pass of the lanes' own values) leaves them as they are.
    s.lateTone = m_vStackTone;
    s.nextReciprocal = m_vReciprocal;
    return s;
}

void VaneJCM::keepLoopStates(const tLoopStates& s)
{
    m_aFirst = s.first;
    m_aFirst.fCathode = s.firstStates.first();
    m_aFirst.fPlate = Vec4::splat<1>(s.firstStates).first();
    m_aBlock = s.block;
    m_aSupply = s.mains;
    m_aLoad = s.load;
    // The last sub-step's late updates of K and M2 lanes 0.
    Vec4 late = s.stackTone;
    OnePole::highPass(late, s.lateTone, m_vStackToneCorner);
    m_vFrontTone = s.frontTone;
    m_vStackTone = _mm_shuffle_ps(late, s.stackTone, _MM_SHUFFLE(3, 2, 1, 0));
    m_vPowerCoupling = s.powerCoupling;
    m_vSupply = s.supply;
    m_vReciprocal = s.reciprocal;
    m_vPowerReciprocal = s.powerReciprocal;
    m_aRamp.setCurrentVector(0, s.rampA);
    m_aRamp.setCurrentVector(1, s.rampB);
    m_fFeedback = s.feedback.first();
}

// The supply nodes after the choke move slowly: the stages take them (and
// the screen's filter node) as the frame before left them, and what follows
// from them alone is formed once per frame. The reservoir, which swings
// with the playing and the mains, is taken every sub-step.
//
// The first stage depends on the rest of the circuit only through its
// supply. It runs a sub-step ahead, so that its chain lies beside the next
// step's rather than at its head: the frame's head runs it for the frame's
// first sub-step, then each sub-step runs the next one's, its curve read
// with the block's lanes that do not wait for the follower. (Its four steps
// in a row in the head take fewer instructions but lay the stage's whole
// chain at the frame's head.) Its input coupling depends on the inputs
// alone and moves for the frame's four sub-steps in order, the first in the
// head and the others after the frame before (takeHead).
//
// The head runs before the frame before's last sub-step, so that neither
// waits for the other: that sub-step's supply nodes, which the head's first
// stage takes, follow from the sub-step before and are formed ahead of it
// (beforeLastStep).
void VaneJCM::beginFrameAhead(tLoopStates& s, const float* u, Vec4 noiseSigns) const
{
    (Vec4::load(u) + TubeNoise::scaled(noiseSigns, 4e-6f)).store(s.nextInput);
    s.nextBlockNoise = TubeNoise::scaled(noiseSigns, 1e-5f);
    s.firstGridScale = s.nextReciprocal.first() * s.first.fScale;
    const float supply = s.mains.node(2);
    const float cathodeGain = supply * s.firstCathodeFactor;
    // (Lanes 2 and 3 of either are not read.)
    s.firstGain = _mm_unpacklo_ps(lowLane(-cathodeGain), lowLane(supply * s.first.fPlateCorner));
    s.firstRest = _mm_unpacklo_ps(lowLane(cathodeGain + c_jcmDenormalGuard), lowLane(c_jcmDenormalGuard));
    runFirstStage(s, coupleFirstInput(s, 3));
}

// The first stage's input of a sub-step (its row) past its coupling.
float VaneJCM::coupleFirstInput(tLoopStates& s, int row) const
{
    const float coupled = OnePole::highPass(s.first.fCoupling, s.nextInput[row], s.first.fInputCorner);
    s.first.fCoupling += c_jcmDenormalGuard;
    return coupled;
}

void VaneJCM::beforeLastStep(tLoopStates& s) const
{
    s.lastStepFirst = s.firstStates;
    s.mains.stepNodes();
    s.nextReciprocal = supplyReciprocal(frameSupply(s.mains));
}

void VaneJCM::takeHead(tLoopStates& s) const
{
    for (int row = 2; row >= 0; --row)
        s.frameFirstCoupled[row] = coupleFirstInput(s, row);
    s.frameBlockNoise = s.nextBlockNoise;
    s.mains.nextFrameMains().store(s.frameMains);
}

void VaneJCM::endFrame(tLoopStates& s) const
{
    s.supply = frameSupply(s.mains);
    s.reciprocal = s.nextReciprocal;
    s.gridScale = s.reciprocal * s.block.vScale;
    s.gridOffset = s.block.vOffset - s.block.vCathode * s.gridScale;
    s.followerScale = s.restingWeights * s.gridScale;
    s.plateGain = s.supply * s.block.vPlateCorner;
    s.curveFactor = s.plateGain * Vec4(0.0f, 0.0f, c_jcmDrive * c_jcmGridScale, c_jcmDrive * c_jcmGridScale);
    s.screenBias = Vec4(c_jcmScreenShare * s.mains.fFilter * c_jcmGridScale + m_aPower.fGridBias);
}

// Stage 1, on its own supply N3, with its input and the noise of the sub-step
// it runs for. Its states (and the feedback follower, in the sub-step) each
// gain 1e-12 per update, which keeps them out of the denormal range.
void VaneJCM::runFirstStage(tLoopStates& s, float coupled) const
{
    settleFirstStage(s, CurveLookup::readLine(s.first.pCurve, firstGridIndex(s, coupled)));
}

// The first half of the stage's step: its table position from its coupled
// input (the head moves the coupling for the frame's four sub-steps).
float VaneJCM::firstGridIndex(tLoopStates& s, float coupled) const
{
    return (coupled - s.firstStates.first()) * s.firstGridScale + s.first.fOffset;
}

// The plate's low-pass of curve x N3 and the cathode's of its factor x (N3 -
// curve x N3), each as one product of the state and one of the curve: the
// plate's corner is 7 kHz and the cathode's 87 Hz, large enough that one less
// the corner loses nothing the sound rules see. The cathode's guard is in its
// rest. Both in one vector's lanes, in one order: the cathode's rest after
// its curve's part, as the plate's guard after its own.
void VaneJCM::settleFirstStage(tLoopStates& s, float curve) const
{
    s.firstStates = (s.firstStates * s.firstKeep + Vec4(curve) * s.firstGain) + s.firstRest;
}

// The lanes move between vectors in registers: a vector stored and read back
// lane by lane waits on the store buffer, on the step's longest chain.
//
// The step's longest chains are its two feedback loops: the follower of the
// speaker load into the tone stack, the splitter sides, the power stage and
// the load again; and the power stage's current into the reservoir, whose
// reciprocal scales the next step's power grid. Each is written as few
// operations as its linear parts allow: the follower enters the splitter
// sides' grid index as one product and sum (its weight through the tone stack
// and the grid scaling formed beside the chain), the splitter plates enter
// the power grid index likewise (coupling, drive, screen share, grid scale
// and reciprocal folded into one factor and one offset), and the load's
// output enters the follower through the sum of its section gains. The states
// themselves are updated in their own form, off those chains. The input u
// was taken with the frame's inputs (the frame's head).
template <bool Ramping>
float VaneJCM::subStep(tLoopStates& s, std::bool_constant<Ramping>, float /*u*/, float /*noise*/, int row) const
{
    // As the first stage's step ahead left it.
    const Vec4 first = row == 0 ? s.lastStepFirst : s.firstStates;
    if constexpr (Ramping) {
        s.rampA += s.rampStepA;
        s.rampB += s.rampStepB;
    }
    const Vec4 a = s.rampA;
    const Vec4 b = s.rampB;
    const Vec4 z = s.block.vPlate;
    const Vec4 front = s.frontPlates;
    const Vec4 feedbackLane = s.feedback;
    const float feedback = feedbackLane.first();

    // Tone stack and level network from the previous step's block plates and
    // feedback, and this step's first stage. The stack's sum is linear in the
    // follower's high-passed value k0 (K lane 0, which M2 lane 0 follows):
    // stack = k0 x weight + rest, the weight (A lane 0) and M2 lane 0's share
    // (B lane 0) as the ramp carries them.
    //
    // k0 itself is formed apart, on the follower's chain, and lanes 0 of K
    // and M2 take their updates a sub-step late, with the follower and the
    // k0 of the step before (lateTone; see loopStates): a lane that waited
    // for this step's follower would hold back the lanes beside it in its
    // vector, and with them the whole of the stack's rest, which the
    // follower does not enter. So k0 takes K lane 0 as the late update
    // leaves it, and M2 lane 0 before this step is the lane as this step's
    // update leaves it.
    //
    // Likewise the boosted stage's and the tone driver's inputs wait for
    // neither the splitter sides nor the stack's sum: what they take of the
    // stack (M2 lanes 2 and 3, K lane 3) is in frontTone with K lane 1, the
    // sum's other lanes in stackTone, and their plates (frontPlates) and
    // grid index are formed apart from the sides'. Their chain runs from
    // their plates through frontTone to their curves, once a sub-step; the
    // sides' joins it only at the stack's sum.
    // (The first stage's plate from lane 1 of its states, in registers: a
    // broadcast from memory would be stored and forwarded on the chain from
    // the frame's head.)
    const Vec4 frontInput = _mm_unpacklo_ps(Vec4::splat<1>(first), front); // first, z0, first, z1
    const Vec4 frontTone = s.frontTone;
    const Vec4 f = OnePole::highPass(s.frontTone, frontInput, m_vFrontToneCorner);
    // (the follower and k0 of the step before, z1, z1) less (0, 0, 0, K lane
    // 1): in lane 3 K lane 1's high-pass with frontTone's bits, formed
    // apart, so that the stack's sum does not wait for the first stage.
    const Vec4 stackInput = Vec4(_mm_shuffle_ps(s.lateTone, front, _MM_SHUFFLE(1, 1, 1, 0))) -
                            Vec4(_mm_and_ps(frontTone, _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1))));
    const Vec4 stackCorner = Ramping ? stackToneCorner(a) : s.restingStackCorner;
    const Vec4 t = OnePole::highPass(s.stackTone, stackInput, stackCorner);
    const float k0Value = feedback - s.stackTone.first();
    const Vec4 k0(k0Value);
    s.lateTone = _mm_unpacklo_ps(feedbackLane, k0);
    const Vec4 frontWeights = Ramping ? frontToneWeights(a, b) : s.restingFrontWeights;
    const Vec4 stackWeights = Ramping ? stackToneWeights(a, b) : s.restingStackWeights;
    // (B2 x M2 lane 2, -, B3 x M2 lane 3, mid x K lane 1).
    const Vec4 fw = f * frontWeights;
    // (bass x M2 lane 1, B0 x M2 lane 0 before this step, treble x K lane 2
    // twice).
    const Vec4 sw = Vec4(_mm_shuffle_ps(s.stackTone, t, _MM_SHUFFLE(2, 2, 1, 3))) * stackWeights;
    // The stack's rest in lanes 2 and 3: M2's pair onto the pair of mid and
    // treble.
    const Vec4 pairs = sw + Vec4(_mm_shuffle_ps(sw, fw, _MM_SHUFFLE(3, 3, 1, 1)));
    const Vec4 stackRest = pairs + Vec4::splat<0>(pairs);
    // The boosted stage's input in lane 0: M2 lanes 2 + 3, then the noise.
    const Vec4 boosted = (fw + Vec4(_mm_movehl_ps(fw, fw))) + rowInLowLane(s.frameBlockNoise, row);
    // The tone driver's input in lane 1: the boosted stage's plate plus the
    // mix times K's state of it.
    const Vec4 driver = frontInput + Vec4(c_jcmToneDriverMix) * s.frontTone;
    const Vec4 frontInputs = _mm_move_ss(driver, boosted);
    const Vec4 weights = Ramping ? followerWeights(a) : s.restingWeights;

    // The block's grid index: (input - coupling - offset) / supply x scale +
    // table offset (the fixed grid offsets folded into the frame's table
    // offset), with the follower's part as one product.
    // The boosted stage's and the driver's (lanes 0 and 1) apart from the
    // sides' (lanes 2 and 3).
    const Vec4 gridScale = s.gridScale;
    const Vec4 indexOffset = s.gridOffset - s.block.vCoupling * gridScale;
    const Vec4 frontIndex = frontInputs * gridScale + indexOffset;
    const Vec4 restIndex = stackRest * gridScale + indexOffset;
    // (The follower's weight over the supply: per frame while the ramp rests.)
    const Vec4 followerScale = Ramping ? weights * gridScale : s.followerScale;
    const Vec4 blockIndex = k0 * followerScale + restIndex;
    // The couplings move at once: the coupled input, held to the end of the
    // step, would leave its register and come back from the stack on the
    // index's chain.
    const Vec4 coupled = Vec4(_mm_shuffle_ps(frontInputs, stackRest, _MM_SHUFFLE(3, 2, 1, 0))) - s.block.vCoupling;
    s.block.vCoupling += (coupled + k0 * weights) * s.block.vInputCorner;

    // The power grid of the splitter sides (lanes 2 and 3): (plate state -
    // coupling) x drive + screen share, times the grid scale, plus the bias;
    // the new plate state is the old one times what it keeps plus the curve
    // times its gain (the product of the old state is the plates' own, and
    // the coupling is taken from it, not from the old state). Over the
    // reservoir, plus the table offset, it is the power stage's index: the
    // curve times one factor plus one offset, the reservoir's reciprocal
    // folded into both beside the chain. The sides' curves and their power
    // grids are read as two values, each pair on its own chain.
    const Vec4 driveScale(0.0f, 0.0f, c_jcmDrive * c_jcmGridScale, c_jcmDrive * c_jcmGridScale);
    // (The front plates' lanes and the sides' in one product.)
    const Vec4 keptPlates = Vec4(_mm_shuffle_ps(front, z, _MM_SHUFFLE(3, 2, 1, 0))) * s.plateKeep;
    const Vec4 curveFactor = s.curveFactor;
    const Vec4 curveRest = (keptPlates - s.powerCoupling) * driveScale + s.screenBias;

    // Lanes 0 and 1 of the block are read at the index without the
    // follower's part (their weight is 0); the next sub-step's first stage
    // on its own (the frame's last sub-step has none: the next frame starts
    // it), so that its chain does not wait for the block's index, which
    // waits for it; the splitter sides and the push-pull pair as single
    // values, each on its own chain.
    const bool firstAhead = row > 0;
    const float firstCurve =
        firstAhead ? CurveLookup::readLine(s.first.pCurve, firstGridIndex(s, s.frameFirstCoupled[row - 1])) : 0.0f;
    const Vec4 restCurve = CurveLookup::readLinesTwoLanes(m_pRestCurves, frontIndex);
    const CurveLookup::tPair sides = {CurveLookup::readLine(s.block.pCurve[2], laneValue<2>(blockIndex)),
                                      CurveLookup::readLine(s.block.pCurve[3], laneValue<3>(blockIndex))};
    // (The sides' curves in their registers' low lanes, which both the
    // block's curves and the power grids take: a float held beside its lane
    // would be copied.)
    const Vec4 pushSide = lowLane(sides.first);
    const Vec4 pullSide = lowLane(sides.second);
    const Vec4 blockCurve = _mm_movelh_ps(restCurve, _mm_unpacklo_ps(pushSide, pullSide));
    const Vec4 powerReciprocal = s.powerReciprocal;
    const Vec4 powerFactor = curveFactor * powerReciprocal;
    const Vec4 powerRest = curveRest * powerReciprocal + Vec4(c_jcmPowerIndexOffset);
    const auto powerCurve = [&](Vec4 side, Vec4 factor, Vec4 rest) {
        return CurveLookup::readLine(m_aPower.pCurve, (side * factor).first() + rest.first());
    };
    const float push = powerCurve(pushSide, Vec4::splat<2>(powerFactor), Vec4::splat<2>(powerRest));
    const float pull = powerCurve(pullSide, Vec4::splat<3>(powerFactor), Vec4::splat<3>(powerRest));
    const float reservoir = s.mains.fReservoir;
    const float drive = push - pull;

    // The follower: the load's output is the drive times the sum of the
    // section gains plus the gains' sum over the sections' first states.
    const float sectionsRest = s.load.statesTerm();
    const float followerRest = (sectionsRest - feedback) * m_fFeedbackCorner + feedback + c_jcmDenormalGuard;
    s.feedback = lowLane(drive * (reservoir * m_fFeedbackScale) + followerRest);

    // The states in their own form; the block's plates as plate x keep +
    // curve x gain (tLoopStates), on the chain from the curve to the tone
    // stack a product and a sum where the low-pass of the curve times the
    // supply took two products, a difference and a sum.
    if (firstAhead)
        settleFirstStage(s, firstCurve);
    s.frontPlates = keptPlates + restCurve * s.plateGain;
    s.block.vPlate = keptPlates + blockCurve * s.plateGain;
    OnePole::highPass(s.powerCoupling, s.block.vPlate, m_vPowerCorner);
    const float load = s.load.runFrom(drive * reservoir, sectionsRest);

    // The last sub-step's nodes were taken ahead of it (beforeLastStep).
    if (row == 0)
        s.mains.stepReservoirAndFilter((push + pull) * reservoir, s.frameMains[row]);
    else
        s.mains.stepWithMains((push + pull) * reservoir, s.frameMains[row]);
    s.powerReciprocal = supplyReciprocal(Vec4(s.mains.fReservoir));
    return load;
}

// The output coupling on the frame's four sub-steps' outputs at once.
Vec4 VaneJCM::scaleSubSteps(Vec4 outputs) const
{
    return outputs * Vec4(m_fOutputCoupling);
}

template void TubeKernel<VaneJCM, 2, eCornerFactor::eTwoPiOverRate>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
