#include "dsp/src/VaneRectifier_DSP.h"

namespace QZ::DSP {

namespace {

constexpr int c_rectifierCurves[4] = {2, 3, 4, 2};
constexpr int c_rectifierInverterCurves[2] = {6, 5};
constexpr int c_rectifierPowerCurve = 7;
constexpr float c_rectifierScale[4] = {8358.4f, 17305.6f, 3404.8f, 17510.4f};
constexpr float c_rectifierOffset[4] = {219.136f, 237.056f, 115.2f, 225.792f};
constexpr float c_rectifierCouplingNote[4] = {0.0f, 9.0f, -7.0f, 19.0f};
constexpr float c_rectifierPlateNote[4] = {95.0f, 117.0f, 84.0f, 120.0f};
constexpr float c_rectifierBiasAmount[4] = {0.0163636f, 0.018f, 0.0f, 0.0081818f};
// Phase inverter: scales, offsets, coupling notes 0 and -28; its output
// low-pass (note 124), output coupling (note 16) and gain.
constexpr float c_rectifierInverterScale[2] = {13173.76f, 13219.84f};
constexpr float c_rectifierInverterOffset[2] = {154.624f, 123.392f};
constexpr float c_rectifierInverterGain = 1.5f;
// Tone network: H1 (13.75 Hz, bass, e, d), H2 (2960 Hz, 46.2 Hz, 1319 Hz, 3729 Hz).
constexpr float c_rectifierH1Note0 = 9.0f;
constexpr float c_rectifierH2Note[4] = {102.0f, 30.0f, 88.0f, 106.0f};
constexpr float c_rectifierGridScale = 951.04f;
constexpr float c_rectifierVariacSpan = 808.0f;
constexpr float c_rectifierVariacFloor = 20.0f;
constexpr float c_rectifierBiasPerVolt = -0.1089f;
constexpr float c_rectifierBiasOffset = 9.7f;

struct tRectifierMode {
    float output;      // Om
    float cornerE;     // tone corner e (note)
    float cornerD;     // tone corner d (note)
    float levelDB;     // Lm
    bool followAtOnce; // bias follower 1 (else 87.3 Hz)
    float feedback;    // q
};

constexpr tRectifierMode c_rectifierModes[4] = {
    {0.0056f, 119.0f, 112.0f, -19.8f, true, -0.00562233f},
    {0.002248f, 119.0f, 112.0f, -19.8f, false, -0.00562233f},
    {0.001264f, 63.0f, 112.0f, -9.8f, false, -0.00562233f},
    {0.000896f, 63.0f, 106.0f, -9.8f, false, -0.000272121f},
};

// Resume (fractions of B+).
constexpr float c_rectifierIdleV1 = 0.7643f;
constexpr float c_rectifierIdleN1 = 0.8193f;
constexpr float c_rectifierIdleN2 = 0.7417f;

} // namespace

void VaneRectifier::setParamMode(int mode)
{
    if (mode >= eClean && mode <= eModern)
        setKnob(eMode, static_cast<float>(mode));
}

void VaneRectifier::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(c_rectifierCurves[l]);
    m_aStages.vScale = Vec4::load(c_rectifierScale);
    m_aStages.vOffset = Vec4::load(c_rectifierOffset);
    m_aStages.vCathodeFactor = Vec4::load(c_rectifierBiasAmount);
    for (int l = 0; l < 4; ++l)
        m_aInverter.pCurve[l] = tubeCurve(c_rectifierInverterCurves[l & 1]);
    m_aInverter.vScale = Vec4(0.0f, 0.0f, c_rectifierInverterScale[0], c_rectifierInverterScale[1]);
    m_aInverter.vOffset = Vec4(0.0f, 0.0f, c_rectifierInverterOffset[0], c_rectifierInverterOffset[1]);
    m_aInverter.vCathodeFactor = Vec4::zero();
    for (TubeStages* s : {&m_aStages, &m_aInverter}) {
        s->vCoupling = s->vPlate = s->vCathode = Vec4::zero();
        s->vInputCorner = s->vPlateCorner = s->vCathodeCorner = Vec4::zero();
    }
    m_aPower.pCurve = tubeCurve(c_rectifierPowerCurve);
    m_aPower.fScreenShare = 0.14f;
    m_aPower.fGridScale = c_rectifierGridScale;
    m_aPower.fIndexOffset = 96.256f;
    m_vNoise = Vec4(9e-6f, 1.9e-5f, 0.0f, 0.0f);
    m_vTone = m_vFilter1 = m_vFilter2 = m_vInverterCoupling = Vec4::zero();
    m_vFilter1Corner = m_vFilter2Corner = Vec4::zero();
    m_fInverterCorner = m_fFeedbackCorner1 = m_fFeedbackCorner2 = 0.0f;
    m_fFeedbackLow1 = m_fFeedbackLow2 = m_fFollower = 0.0f;
    m_fFeedbackGain = 0.0f;
    // Chain: W -> N1 (0.92) -> N2 (0.91).
    m_aSupply.vNodeWeights = Vec4(0.92f, 0.91f, 0.0f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_fPowerReciprocal = 0.0f;
    for (float& c : m_aFixedCorner)
        c = 0.0f;
    m_aModel = tModel();
    for (int k = eMaster; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eMode, -1.0f);
    presetKnob(eHz, 1.0f);
}

void VaneRectifier::applyFixedCorners()
{
    alignas(16) float coupling[4];
    alignas(16) float plate[4];
    for (int l = 0; l < 4; ++l) {
        coupling[l] = fixedCorner(c_rectifierCouplingNote[l]);
        plate[l] = fixedCorner(c_rectifierPlateNote[l]);
        m_aFixedCorner[4 + l] = fixedCorner(c_rectifierH2Note[l]);
    }
    m_aStages.vInputCorner = Vec4::load(coupling);
    m_aStages.vPlateCorner = Vec4::load(plate);
    m_aInverter.vInputCorner = Vec4(0.0f, 0.0f, fixedCorner(0.0f), fixedCorner(-28.0f));
    const float inverterPlate = fixedCorner(124.0f);
    m_aInverter.vPlateCorner = Vec4(0.0f, 0.0f, inverterPlate, inverterPlate);
    m_fInverterCorner = fixedCorner(16.0f);
    m_aFixedCorner[0] = fixedCorner(c_rectifierH1Note0);
    m_vFilter2Corner = Vec4::loadUnaligned(&m_aFixedCorner[4]);
    m_fFeedbackCorner1 = fixedCorner(24.0f);
    m_fFeedbackCorner2 = fixedCorner(66.0f);
    applyCorners();
}

// Corners that the mode and Bass set, with the fixed ones.
void VaneRectifier::applyCorners()
{
    m_vFilter1Corner =
        Vec4(m_aFixedCorner[0], m_aModel.fBassCorner, m_aModel.fToneCornerE, m_aModel.fToneCornerD);
    const float k = m_aModel.fBiasFollower;
    m_aStages.vCathodeCorner = Vec4(k, k, 0.0f, k);
    // The drive's share of the high-passed follower q: directly, and through
    // the second low-pass's step toward w q.
    m_fFeedbackGain =
        -(m_aModel.fFeedbackWeight * (m_aModel.fFeedbackLow * m_fFeedbackCorner2 + m_aModel.fFeedbackDirect));
}

void VaneRectifier::applyAmp()
{
    const tModel& m = m_aModel;
    const bool modern = m.iMode == eModern;
    m_aRamp.setTargetOnly(0, m.fDrive * m.fModeLevel);
    m_aRamp.setTargetOnly(1, m.fMid * m.fTrebleFactor);
    m_aRamp.setTargetOnly(2, (1.0f - m.fModeLevel) * (1.0f / m.fModeLevel));
    m_aRamp.setTargetOnly(3, m.fTrebleCurve);
    m_aRamp.setTargetOnly(4, m.fDrive * m.fModeLevel * m.fLowDrive);
    m_aRamp.setTargetOnly(5, 1.7378f * m.fTrebleFactor);
    m_aRamp.setTargetOnly(6, modern ? m.fMaster * m.fPresence * m.fPresenceScale : 0.0f);
    m_aRamp.setTargetOnly(7, modern ? (1.0f - m.fPresence) * m.fMaster : m.fMaster);
}

void VaneRectifier::applyGridBias()
{
    m_aPower.fGridBias =
        (m_aSupply.fBPlus * m_aModel.fBiasFactor * c_rectifierBiasPerVolt - c_rectifierBiasOffset) *
        c_rectifierGridScale;
}

void VaneRectifier::applyKnobs(uint32_t mask)
{
    tModel& m = m_aModel;
    if (isChanged(mask, eMaster))
        m.fMaster = tubeGain(34.0f * knob(eMaster) - 34.0f) - tubeGain(-34.0f);
    if (isChanged(mask, eGain)) {
        const float x = knob(eGain);
        m.fDrive = tubeGain(74.939f * x - 56.6f);
        m.fLowDrive = 1.37f * x > 1.0f ? 0.0f : 5.0f * (1.0f - 1.37f * x);
    }
    if (isChanged(mask, eBass))
        m.fBassCorner = fixedCorner(71.0f - 32.0f * knob(eBass));
    if (isChanged(mask, eMid)) {
        const float x = knob(eMid);
        m.fMid = 0.32f * (1.0f - (x - 1.0f) * (x - 1.0f));
    }
    if (isChanged(mask, eTreble)) {
        const float x = knob(eTreble);
        m.fTrebleFactor = 1.0f - 0.54f * x;
        m.fTrebleCurve = 0.53f * 1.2f * x * (1.2f * x + 0.5f);
    }
    if (isChanged(mask, ePresence)) {
        const float x = knob(ePresence);
        m.fPresence = 0.55f * (1.0f - x) * (1.0f - x);
        m.fPresenceScale = 1.0f / (1.0f - m.fPresence);
        m.fFeedbackDirect = 1.0f - x * x * x;
        m.fFeedbackLow = x * x * x;
    }
    if (isChanged(mask, eVariac)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_rectifierVariacSpan, c_rectifierVariacFloor);
        applyGridBias();
    }
    if (isChanged(mask, eSag))
        m_aSupply.fCharge = 1000.0f * tubeGain(-40.0f * (knob(eSag) - 0.5f) - 24.0f) * m_aRates.fPeriod;
    if (isChanged(mask, eResponse)) {
        const float x = knob(eResponse);
        m_aSupply.fDischarge = -1066.4f * tubeGain(0.5f * (48.0f * x - 24.0f) - 41.0f) * m_aRates.fPeriod;
        m.fSupplyCorner[0] = fixedCorner(48.0f * x - 25.0f);
        m.fSupplyCorner[1] = fixedCorner(48.0f * x - 48.0f);
        m.fSupplyCorner[2] = fixedCorner(48.0f * x - 71.0f);
        m_aSupply.fChokeCorner = m.fSupplyCorner[0];
        m_aSupply.vNodeCorners = Vec4(m.fSupplyCorner[1], m.fSupplyCorner[2], 0.0f, 0.0f);
    }
    if (isChanged(mask, eMode)) {
        const int mode = static_cast<int>(knob(eMode));
        if (mode >= eClean && mode <= eModern) {
            const tRectifierMode& table = c_rectifierModes[mode];
            m.iMode = mode;
            m.fModeOutput = table.output;
            m.fToneCornerE = fixedCorner(table.cornerE);
            m.fToneCornerD = fixedCorner(table.cornerD);
            m.fModeLevel = tubeGain(table.levelDB);
            m.fBiasFollower = table.followAtOnce ? 1.0f : m_aRates.cornerHz(87.3077f);
            m.fFeedbackWeight = table.feedback;
        }
        m_fOutputCoupling = m.fModeOutput * m.fCabinetLevel;
    }
    if (isChanged(mask, eBias)) {
        m.fBiasFactor = 2.0f - 2.0f * knob(eBias);
        applyGridBias();
    }
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    applyCorners();
    applyAmp();
    m_aRamp.requestStart();
}

void VaneRectifier::applySpeakerLoad()
{
    // A flat load keeps the cabinet level a cabinet set last.
    if (!speakerRow().isFlat())
        m_aModel.fCabinetLevel = speakerRow().fRow[23];
    applySpeakerSections();
    m_fOutputCoupling = m_aModel.fModeOutput * m_aModel.fCabinetLevel;
}

void VaneRectifier::applyResume()
{
    const float bPlus = m_aSupply.fBPlus;
    const Vec4 scale(bPlus);
    m_aSupply.fReservoir = 0.8986f * bPlus;
    m_aSupply.fFilter = 0.8915f * bPlus;
    m_aSupply.fChoke = 1.0f;
    m_aSupply.vNodes = Vec4(c_rectifierIdleN1, c_rectifierIdleN2, 0.0f, 0.0f) * scale;
    m_vSupply = Vec4(c_rectifierIdleV1, c_rectifierIdleN2, c_rectifierIdleN2, c_rectifierIdleN1) * scale;
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_fPowerReciprocal = 1.0f / m_aSupply.fReservoir;
    m_aStages.vPlate = Vec4(0.3869f, 0.5096f, 0.7235f, 0.4047f) * scale;
    m_aStages.vCathode = Vec4(0.0062f, 0.0042f, 0.0f, 0.0034f) * scale;
    m_aStages.vCoupling = Vec4(0.0f, 0.0f, 0.5094f, 0.7234f) * scale;
    m_vFilter1 = Vec4(0.3868f, 0.4047f, 0.0f, 0.4047f) * scale;
    m_vFilter2 = m_vTone = Vec4::zero();
    // Both sides of the inverter at their operating points (output low-pass
    // and output coupling alike).
    m_aInverter.vCoupling = Vec4::zero();
    m_aInverter.vPlate = Vec4(0.0f, 0.0f, 0.5493f, 0.536f) * scale;
    m_vInverterCoupling = Vec4(0.5493f, 0.536f, 0.0f, 0.0f) * scale;
    m_fFeedbackLow1 = m_fFeedbackLow2 = m_fFollower = 0.0f;
}

// The lanes move between vectors in registers: a vector stored and read back
// lane by lane waits on the store buffer, and the step's chains pass through
// most of them.
//
// The step's longest chain is the feedback loop: the speaker load's follower
// into the inverter, the push-pull pair and the load again. The follower's
// high-pass enters the inverter's grid index as one product and one sum, the
// inverter's curves enter the power grid index likewise, and the load enters
// the follower through its section gains' sum (splitterIntoLoad). The rest
// of the drive is formed from the previous step's states and this step's
// ramp alone, so it does not wait on this step's preamplifier.
float VaneRectifier::subStep(float u, float noise, int /*row*/)
{
    m_aRamp.advance();
    const Vec4 previousPlates = m_aStages.vPlate;
    const Vec4 previousTone = m_vTone;
    const float previousTone0 = previousTone.first();
    const float previousTone2 = Vec4::splat<2>(previousTone).first();
    // The inverter's drive: lane 3 of the second filters, which follows the
    // tone network's lane 3 of the previous step alone, taken on its own so
    // that it does not wait on the preamplifier with the other lanes.
    const float filter2State3 = Vec4::splat<3>(m_vFilter2).first();
    const float b3 = m_aRamp.current(1).lane(3) *
                     (filter2State3 + (Vec4::splat<3>(previousTone).first() - filter2State3) * m_vFilter2Corner.lane(3));

    // Preamplifier: stage 2 from the tone network, 3 and 4 from the plates:
    // (u, tone 1, plate 1, plate 2).
    const __m128 fromPrevious = _mm_shuffle_ps(previousTone, previousPlates, _MM_SHUFFLE(2, 1, 1, 1));
    const Vec4 input = Vec4(_mm_move_ss(fromPrevious, _mm_set_ss(u))) + m_vNoise * Vec4(noise);
    m_aStages.run(input, m_vSupply, m_vReciprocal);
    const Vec4 y = m_aStages.vPlate;

    // Tone and level network: (y0, y3, tone 0, y3) into the first filters,
    // (their lanes 0 and 1, tone 2, tone 3) into the second.
    const __m128 yyTone = _mm_shuffle_ps(y, previousTone, _MM_SHUFFLE(0, 0, 3, 0)); // y0 y3 t0 t0
    const __m128 toneY = _mm_shuffle_ps(previousTone, y, _MM_SHUFFLE(3, 3, 0, 0));  // t0 t0 y3 y3
    const Vec4 h1 = OnePole::highPass(m_vFilter1, Vec4(_mm_shuffle_ps(yyTone, toneY, _MM_SHUFFLE(2, 0, 1, 0))),
                                      m_vFilter1Corner);
    const Vec4 a = m_aRamp.current(0) * h1;
    const Vec4 h2 = OnePole::highPass(m_vFilter2, Vec4(_mm_shuffle_ps(h1, previousTone, _MM_SHUFFLE(3, 2, 1, 0))),
                                      m_vFilter2Corner);
    const Vec4 b = m_aRamp.current(1) * Vec4(_mm_move_ss(m_vFilter2, h2));
    const Vec4 sums = a + b; // lanes 0 and 1
    const float s1 = Vec4::splat<1>(sums).first();
    m_vTone = Vec4(sums.first(), previousTone0 + Vec4::splat<2>(a).first(), Vec4::splat<3>(a).first() + s1,
                   previousTone2 + Vec4::splat<2>(b).first());

    // Negative feedback from the output follower (its high-pass q, then
    // the presence blend of q and its low-pass). The drive is linear in q:
    // q x gain + the rest, so the follower enters the inverter's grids as one
    // product and one sum; the low-passes step in their own form.
    const float q1 = m_fFollower - m_fFeedbackLow1;
    const float low2 = m_fFeedbackLow2;
    m_fFeedbackLow1 += q1 * m_fFeedbackCorner1;
    m_fFeedbackLow2 += (m_aModel.fFeedbackWeight * q1 - low2) * m_fFeedbackCorner2;
    const float driveRest = b3 - m_aModel.fFeedbackLow * (low2 - low2 * m_fFeedbackCorner2);

    // Phase inverter (lanes 2 and 3), its output coupling, the push-pull
    // pair and the speaker load into the follower, on one short chain.
    const tSplitterStep step{.others = Vec4(0.0f, 0.0f, driveRest, driveRest),
                             .weights = Vec4(0.0f, 0.0f, m_fFeedbackGain, m_fFeedbackGain),
                             .x = Vec4(q1),
                             .supply = Vec4::splat<3>(m_vSupply),
                             .reciprocal = Vec4::splat<3>(m_vReciprocal),
                             .powerReciprocal = m_fPowerReciprocal,
                             .drive = c_rectifierInverterGain};
    const float load = splitterIntoLoad(step, m_aInverter, m_vInverterCoupling, m_fInverterCorner, m_aPower, m_aLoad,
                                        m_aSupply, m_fFollower, c_fOutputFollower);

    // The supplies of the next step: (V1, N2, N2, N1).
    const Vec4 nodes = m_aSupply.vNodes;
    m_vSupply = _mm_move_ss(Vec4::shuffle<1, 1, 1, 0>(nodes), m_vSupply);
    m_vReciprocal = exactReciprocal(m_vSupply);
    m_fPowerReciprocal = exactReciprocal(Vec4(m_aSupply.fReservoir)).first();
    return load * m_fOutputCoupling;
}

template void TubeKernel<VaneRectifier, 2, eCornerFactor::eTwoPiOverRate>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
