#include "dsp/src/VaneBassman_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

constexpr int c_bassmanCurves[4] = {27, 28, 13, 14};
constexpr int c_bassmanPowerCurve = 15;
constexpr float c_bassmanScale[4] = {7163.90381f, 5600.66553f, 11046.8867f, 12112.666f};
constexpr float c_bassmanOffset[4] = {172.031998f, 130.917847f, 183.807999f, 123.391998f};
constexpr float c_bassmanCouplingNote[4] = {-20.0f, 0.0f, 30.0f, 30.0f};
constexpr float c_bassmanPlateNote[4] = {136.0f, 128.0f, 136.0f, 136.0f};
constexpr float c_bassmanCathodeFactor = 0.01312f;
constexpr float c_bassmanCathodeNote = -41.0f;
// Tone network: K (feedback DC blocker, bass, 8.2 Hz, treble 2637 Hz) and G
// (presence 370 Hz, bass, bright 13.29 kHz, unused); lanes 1 follow Bass.
constexpr float c_bassmanKNote[4] = {-28.0f, 0.0f, 0.0f, 100.0f};
constexpr float c_bassmanGNote[3] = {66.0f, 0.0f, 128.0f};
constexpr float c_bassmanSplitNote = 33.0f;
constexpr float c_bassmanGridScale = 3919.59033f;
constexpr float c_bassmanDrive = 0.5623f;
constexpr float c_bassmanVariacSpan = 940.0f;
constexpr float c_bassmanBiasPerVolt = -0.0936f;
constexpr float c_bassmanBiasOffset = 9.7f;
constexpr float c_bassmanSagCentre = 26.0f;
constexpr float c_bassmanResponseOffset = 32.0f;
constexpr float c_bassmanDischarge = -316.23f;
constexpr float c_bassmanSupplyNote[3] = {2.0f, -27.0f, -24.0f};
// 0.009448642: the feedback's full weight, split by Presence.
constexpr float c_bassmanFeedback = 0.009448642f;
constexpr float c_bassmanCouplingFactor = 0.00062945f;
// Resume: the first stage's cathode at its equilibrium k (supply - plate).
constexpr float c_bassmanIdlePlate[4] = {0.36056f, 0.42942f, 0.55865f, 0.56157f};
constexpr float c_bassmanIdleN1 = 0.852872f;
constexpr float c_bassmanIdleN2 = 0.715555f;

} // namespace

void VaneBassman::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(c_bassmanCurves[l]);
    m_aStages.vScale = Vec4::load(c_bassmanScale);
    m_aStages.vOffset = Vec4::load(c_bassmanOffset);
    m_aStages.vCathodeFactor = Vec4(c_bassmanCathodeFactor, 0.0f, 0.0f, 0.0f);
    m_aStages.vCoupling = m_aStages.vPlate = m_aStages.vCathode = Vec4::zero();
    m_aStages.vInputCorner = m_aStages.vPlateCorner = m_aStages.vCathodeCorner = Vec4::zero();
    m_aPower.pCurve = tubeCurve(c_bassmanPowerCurve);
    m_aPower.fScreenShare = 0.14f;
    m_aPower.fGridScale = c_bassmanGridScale;
    m_aPower.fGridBias = -53.7f * c_bassmanGridScale;
    m_aPower.fIndexOffset = 78.848f;
    m_vNoise = Vec4(2e-6f, 2e-6f, 0.0f, 0.0f);
    m_vToneK = m_vToneG = m_vSplitCoupling = Vec4::zero();
    m_vToneKCorner = m_vToneGCorner = Vec4::zero();
    m_fSplitCorner = m_fFeedback = 0.0f;
    // Chain: V -> N1 (0.9) -> N2 (0.84); N3 idle.
    m_aSupply.vNodeWeights = Vec4(0.9f, 0.84f, 0.0f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_fPowerReciprocal = 0.0f;
    m_aModel = tModel();
    m_aModel.fBiasFactor = 1.0f;
    for (int k = eVolBright; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eHz, 0.0f);
}

void VaneBassman::applyFixedCorners()
{
    alignas(16) float coupling[4];
    alignas(16) float plate[4];
    for (int l = 0; l < 4; ++l) {
        coupling[l] = fixedCorner(c_bassmanCouplingNote[l]);
        plate[l] = fixedCorner(c_bassmanPlateNote[l]);
    }
    m_aStages.vInputCorner = Vec4::load(coupling);
    m_aStages.vPlateCorner = Vec4::load(plate);
    m_aStages.vCathodeCorner = Vec4(fixedCorner(c_bassmanCathodeNote), 1.0f, 1.0f, 1.0f);
    for (int l : {0, 2, 3})
        m_aModel.fToneKCorner[l] = fixedCorner(c_bassmanKNote[l]);
    for (int l : {0, 2})
        m_aModel.fToneGCorner[l] = fixedCorner(c_bassmanGNote[l]);
    m_vToneKCorner = Vec4::loadUnaligned(m_aModel.fToneKCorner);
    m_vToneGCorner = Vec4::loadUnaligned(m_aModel.fToneGCorner);
    m_fSplitCorner = fixedCorner(c_bassmanSplitNote);
    // The feedback corner follows the rate: 0.1 fs - 450 Hz.
    m_aModel.fFeedbackCorner = m_aRates.cornerHz(0.025f * m_aRates.fOversampledRate - 450.0f);
}

void VaneBassman::applyToneWeights()
{
    const float middle = m_aModel.fMiddle * m_aModel.fTreble;
    m_aRamp.setTargetOnly(1, middle);                                                            // A1
    m_aRamp.setTargetOnly(5, std::max(0.74131f * m_aModel.fBass - middle, 0.0f) * m_aModel.fTreble); // B1
}

void VaneBassman::applyGridBias()
{
    m_aPower.fGridBias = (c_bassmanBiasPerVolt * m_aModel.fBiasFactor * m_aSupply.fBPlus - c_bassmanBiasOffset) *
                         c_bassmanGridScale;
}

void VaneBassman::applySagRate()
{
    m_aSupply.fCharge = 1000.0f * m_aRates.fPeriod *
                        tubeGain(0.5f * m_aModel.fResponse - c_bassmanResponseOffset + m_aModel.fSagOffset);
}

void VaneBassman::applyKnobs(uint32_t mask)
{
    if (isChanged(mask, eVolBright)) {
        const float x = knob(eVolBright);
        // The floor is the table's gain(-34.58) (0.018663798), so the gain is
        // exactly 0 at 0; 1.0190188 makes it 1 at x = 1.
        m_aRamp.setTargetOnly(6, (tubeGain(34.58f * x - 34.58f) - tubeGain(-34.58f)) * 1.0190188f); // B2
        m_aRamp.setTargetOnly(7, 2.5f * x * (1.0f - x));                                     // B3: boost
    }
    if (isChanged(mask, eVolNormal)) {
        const float x = knob(eVolNormal);
        // The floor is the table's gain(-37.94) (0.012676518); 1.0128393 makes
        // the gain 1 at x = 1.
        m_aRamp.setTargetOnly(2, (tubeGain(37.94f * x - 37.94f) - tubeGain(-37.94f)) * 1.0128393f); // A2
    }
    if (isChanged(mask, eBass)) {
        const float x = knob(eBass);
        m_aModel.fToneKCorner[1] = fixedCorner(30.0f - 30.0f * x);
        m_aModel.fBass = (-0.3862f * x + 1.1957f) * x + 0.19f;
        m_aModel.fToneGCorner[1] = fixedCorner(50.0f - 19.10896f * std::log(m_aModel.fBass));
        m_vToneKCorner = Vec4::loadUnaligned(m_aModel.fToneKCorner);
        m_vToneGCorner = Vec4::loadUnaligned(m_aModel.fToneGCorner);
        applyToneWeights();
    }
    if (isChanged(mask, eMid)) {
        const float x = knob(eMid);
        m_aModel.fMiddle = (2.0f - x) * x * 0.2851f;
        applyToneWeights();
    }
    if (isChanged(mask, eTreble)) {
        const float x = knob(eTreble);
        m_aRamp.setTargetOnly(3, tubeGain((x - 1.0f) * 33.2f - 3.9f)); // A3
        m_aModel.fTreble = tubeGain(-2.0f * x);
        applyToneWeights();
    }
    if (isChanged(mask, ePresence)) {
        const float x = knob(ePresence);
        m_aRamp.setTargetOnly(4, c_bassmanFeedback * x);          // B0
        m_aRamp.setTargetOnly(0, c_bassmanFeedback * (1.0f - x)); // A0
    }
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_bassmanVariacSpan, 1.0f);
        applyGridBias();
    }
    if (isChanged(mask, eSag)) {
        m_aModel.fSagOffset = (knob(eSag) - 0.5f) * -40.0f + c_bassmanSagCentre;
        applySagRate();
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        m_aSupply.fDischarge =
            c_bassmanDischarge * m_aRates.fPeriod * tubeGain(0.5f * r - c_bassmanResponseOffset);
        applySagRate();
        for (int i = 0; i < 3; ++i)
            m_aModel.fSupplyCorner[i] = fixedCorner(r + c_bassmanSupplyNote[i]);
        m_aSupply.fChokeCorner = m_aModel.fSupplyCorner[0];
        m_aSupply.vNodeCorners = Vec4(m_aModel.fSupplyCorner[1], m_aModel.fSupplyCorner[2], 0.0f, 0.0f);
    }
    if (isChanged(mask, eBias)) {
        m_aModel.fBiasFactor = 2.0f - 2.0f * knob(eBias);
        applyGridBias();
    }
    m_aRamp.requestStart();
}

void VaneBassman::applySpeakerLoad()
{
    m_fOutputCoupling = c_bassmanCouplingFactor * applySpeakerSections();
    const tSpeakerRow& row = speakerRow();
    if (!row.isFlat()) {
        if (row.iType == c_iBassCabinet)
            m_aLoad.setGain(1, 0.55f * row.fRow[17]);
        else if (row.iType >= c_iFirstRotator && row.iType <= c_iLastRotator)
            m_aLoad.setGain(0, 0.5f * row.fRow[8]);
    }
}

void VaneBassman::applyResume()
{
    const float bPlus = m_aSupply.fBPlus;
    const Vec4 scale(bPlus);
    m_aSupply.fReservoir = 0.95087f * bPlus;
    m_aSupply.fFilter = 0.948221f * bPlus;
    m_aSupply.fChoke = 1.0f;
    m_aSupply.vNodes = Vec4(c_bassmanIdleN1, c_bassmanIdleN2, 0.0f, 0.0f) * scale;
    m_vSupply = Vec4(c_bassmanIdleN2, c_bassmanIdleN2, c_bassmanIdleN1, c_bassmanIdleN1) * scale;
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_fPowerReciprocal = 1.0f / m_aSupply.fReservoir;
    m_aStages.vCoupling = Vec4::zero();
    m_aStages.vPlate = Vec4::load(c_bassmanIdlePlate) * scale;
    m_aStages.vCathode =
        Vec4(c_bassmanCathodeFactor * (c_bassmanIdleN2 - c_bassmanIdlePlate[0]) * bPlus, 0.0f, 0.0f, 0.0f);
    m_vToneK = Vec4(0.0f, 0.42942f, 0.36045f, 0.42942f) * scale;
    m_vToneG = Vec4(0.0f, 0.0f, 1.113e-4f, 0.0f) * scale;
    m_vSplitCoupling = Vec4(0.55864f, 0.56157f, 0.0f, 0.0f) * scale;
    m_fFeedback = 0.0f;
}

// The step's longest chain is its feedback loop: the follower of the speaker
// load into the tone network, the splitter halves, the power stage and the
// load again. It is written as few operations as its linear parts allow: the
// follower enters the splitter halves' grid index as one product and sum (its
// weight through the presence network and the grid scaling formed beside the
// chain), the splitter plates enter the power grid index likewise (plate
// low-pass, coupling, drive and grid scale folded into one factor and one
// offset), and the load's output enters the follower through the sum of its
// section gains. The states themselves are updated in their own form, off the
// chain; the input and second triodes (lanes 0 and 1) compute as before.
float VaneBassman::subStep(float u, float noise, int /*row*/)
{
    m_aRamp.advance();
    const Vec4 a = m_aRamp.current(0);
    const Vec4 b = m_aRamp.current(1);
    const Vec4 z = m_aStages.vPlate;

    // Tone and volume network from the previous step's plates and feedback.
    // The splitter's sum is linear in the follower's high-passed value q0 (K
    // lane 0, which G lane 0 follows): splitter = q0 x weight + rest.
    const float gState0 = m_vToneG.first();
    const float gCorner0 = m_vToneGCorner.first();
    const Vec4 q = OnePole::highPass(m_vToneK, Vec4(m_fFeedback, z.lane(1), z.first(), z.lane(1)), m_vToneKCorner);
    const Vec4 rd = OnePole::highPass(m_vToneG, q, m_vToneGCorner);
    const Vec4 aq = a * q;
    const Vec4 bg = b * Vec4(m_vToneG.lane(0), m_vToneG.lane(1), m_vToneG.lane(2), rd.lane(2));
    const float b0 = b.first();
    const float weight = a.first() + b0 * gCorner0;
    // Stage 2: normal volume, bright volume (13.29 kHz low-pass) and the
    // bright boost (its high-passed rest); the splitter: feedback, middle,
    // bass and treble.
    const float second = Vec4::splat<2>(aq).first() + Vec4::splat<2>(bg).first() + Vec4::splat<3>(bg).first();
    const float rest = (Vec4::splat<1>(aq).first() + Vec4::splat<1>(bg).first() + Vec4::splat<3>(aq).first()) +
                       b0 * (gState0 - gState0 * gCorner0);
    const tSplitterStep step{.others = Vec4(u, second, rest, rest) + m_vNoise * Vec4(noise),
                             .weights = Vec4(0.0f, 0.0f, weight, weight),
                             .x = Vec4::splat<0>(q),
                             .supply = m_vSupply,
                             .reciprocal = m_vReciprocal,
                             .powerReciprocal = m_fPowerReciprocal,
                             .drive = c_bassmanDrive};
    const float load = splitterIntoLoad(step, m_aStages, m_vSplitCoupling, m_fSplitCorner, m_aPower, m_aLoad,
                                        m_aSupply, m_fFeedback, m_aModel.fFeedbackCorner);

    const float n1 = m_aSupply.node(0);
    const float n2 = m_aSupply.node(1);
    m_vSupply = Vec4(n2, n2, n1, n1);
    m_vReciprocal = exactReciprocal(m_vSupply);
    m_fPowerReciprocal = exactReciprocal(Vec4(m_aSupply.fReservoir)).first();
    return load * m_fOutputCoupling;
}

template void TubeKernel<VaneBassman>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
