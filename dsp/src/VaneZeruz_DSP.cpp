#include "dsp/src/VaneZeruz_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Curves and stage constants (lanes: first triode, second triode into the
// cathode follower, splitter plate a, splitter plate b).
constexpr int c_zeruzCurves[4] = {11, 12, 13, 14};
constexpr int c_zeruzPowerCurve = 15;
constexpr float c_zeruzScale[4] = {5154.7778f, 3413.8113f, 11046.887f, 12112.666f};
constexpr float c_zeruzOffset[4] = {158.72f, 154.35405f, 183.808f, 123.392f};
// Corners as notes: input couplings, plate low-passes, first-stage cathode.
constexpr float c_zeruzInputNote[4] = {-20.0f, 0.0f, 30.0f, 30.0f};
constexpr float c_zeruzPlateNote[4] = {120.0f, 130.0f, 136.0f, 136.0f};
constexpr float c_zeruzCathodeNote = -45.0f;
// Tone network: H1 high-passes (feedback DC blocker, bass, bright cap,
// treble) and H2 low-passes (presence, bass, first-stage coupling, warm).
constexpr float c_zeruzH1Note[4] = {-28.0f, 0.0f, 83.0f, 97.0f};
constexpr float c_zeruzH2Note[4] = {66.0f, 0.0f, 0.0f, 102.0f};
constexpr float c_zeruzPowerNote = 33.0f;
constexpr float c_zeruzDrive = 0.5623f;
// The feedback low-pass at note 65 (349.2 Hz) with a fixed factor: 0.0995 at
// every sample rate.
constexpr float c_zeruzFeedbackFactor = 0.000284943f;
// Supply: B+ span 970 with floor 1; grid bias (b B+ k_b - k_0) G; sag and
// response laws; the node weights of the chain V -> N1 -> N2 -> N3.
constexpr float c_zeruzVariacSpan = 970.0f;
constexpr float c_zeruzBiasPerVolt = -0.0742f;
constexpr float c_zeruzBiasOffset = 14.6f;
constexpr float c_zeruzGridScale = 3919.5903f;
constexpr float c_zeruzSagCentre = 10.0f;
constexpr float c_zeruzResponseOffset = 40.0f; // R_0
constexpr float c_zeruzDischarge = -476.4f;    // D_0
constexpr float c_zeruzSupplyNote[4] = {2.0f, -68.0f, -56.0f, -56.0f};
// 0.031622775 is the table's gain at -30 dB, so a volume at 0 gives 0.
constexpr float c_zeruzVolumeFloor = 0.031622775f;
constexpr float c_zeruzCouplingFactor = 0.0005f;

} // namespace

void VaneZeruz::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(c_zeruzCurves[l]);
    m_aStages.vScale = Vec4::load(c_zeruzScale);
    m_aStages.vOffset = Vec4::load(c_zeruzOffset);
    m_aStages.vCathodeFactor = Vec4(0.0328f, 0.0f, 0.0f, 0.0f);
    m_aStages.vCoupling = m_aStages.vPlate = m_aStages.vCathode = Vec4::zero();
    m_aStages.vInputCorner = m_aStages.vPlateCorner = Vec4::zero();
    m_aStages.vCathodeCorner = Vec4(0.0f, 1.0f, 1.0f, 1.0f);
    m_aPower.pCurve = tubeCurve(c_zeruzPowerCurve);
    m_aPower.fScreenShare = 0.12f;
    m_aPower.fGridScale = c_zeruzGridScale;
    m_aPower.fIndexOffset = 79.36f;
    m_vNoise = Vec4(2.5e-6f, 0.0f, 0.0f, 0.0f);
    m_vH1 = m_vH2 = m_vPowerCoupling = Vec4::zero();
    m_fFirstStage = m_fFeedback = 0.0f;
    m_fFeedbackCorner = OnePole::coeff(tubeFreq(65.0f), c_zeruzFeedbackFactor);
    m_aSupply.vNodeWeights = Vec4(0.73f, 0.86f, 0.94f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_fPowerReciprocal = 0.0f;
    for (float& c : m_aFixedToneCorner)
        c = 0.0f;
    m_aModel = tModel();
    for (int k = eVolume1; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eHz, 0.0f);
}

void VaneZeruz::applyFixedCorners()
{
    alignas(16) float input[4];
    alignas(16) float plate[4];
    for (int l = 0; l < 4; ++l) {
        input[l] = fixedCorner(c_zeruzInputNote[l]);
        plate[l] = fixedCorner(c_zeruzPlateNote[l]);
        m_aFixedToneCorner[l] = fixedCorner(c_zeruzH1Note[l]);
        m_aFixedToneCorner[4 + l] = fixedCorner(c_zeruzH2Note[l]);
    }
    m_aStages.vInputCorner = Vec4::load(input);
    m_aStages.vPlateCorner = Vec4::load(plate);
    m_aStages.vCathodeCorner = Vec4(fixedCorner(c_zeruzCathodeNote), 1.0f, 1.0f, 1.0f);
    m_fPowerCorner = fixedCorner(c_zeruzPowerNote);
    applyToneCorners();
}

void VaneZeruz::applyToneCorners()
{
    const float* f = m_aFixedToneCorner;
    m_vH1Corner = Vec4(f[0], m_aModel.fBassHighPass, f[2], f[3]);
    m_vH2Corner = Vec4(f[4], m_aModel.fBassLowPass, f[6], f[7]);
}

void VaneZeruz::applyGridBias()
{
    m_aPower.fGridBias =
        (m_aModel.fBiasFactor * m_aSupply.fBPlus * c_zeruzBiasPerVolt - c_zeruzBiasOffset) * c_zeruzGridScale;
}

void VaneZeruz::applySagRate()
{
    m_aSupply.fCharge = 1000.0f *
                        tubeGain(0.5f * m_aModel.fResponse - c_zeruzResponseOffset + m_aModel.fSagOffset) *
                        m_aRates.fPeriod;
}

void VaneZeruz::applyKnobs(uint32_t mask)
{
    auto volumeGain = [](float v) { return tubeGain(30.0f * v - 30.0f) - c_zeruzVolumeFloor; };
    auto bassWeight = [this] { return (0.74131f * m_aModel.fBassShape - m_aRamp.target(1)) * 0.5f; };
    if (isChanged(mask, eVolume1)) {
        const float g = volumeGain(knob(eVolume1));
        m_aRamp.setTargetOnly(6, 2.0653110f * g); // B2: bright full band
        m_aRamp.setTargetOnly(2, 1.6522487f * g); // A2: bright high-pass
    }
    if (isChanged(mask, eVolume2))
        m_aRamp.setTargetOnly(7, 2.0653110f * volumeGain(knob(eVolume2))); // B3: warm
    if (isChanged(mask, eBass)) {
        const float v = knob(eBass);
        m_aModel.fBassHighPass = fixedCorner(30.0f - 30.0f * v);
        m_aModel.fBassShape = (-0.3862f * v + 1.1957f) * v + 0.19f;
        m_aModel.fBassLowPass = fixedCorner(50.0f - 19.108959f * std::log(m_aModel.fBassShape));
        m_aRamp.setTargetOnly(5, bassWeight()); // B1
        applyToneCorners();
    }
    if (isChanged(mask, eMid)) {
        m_aRamp.setTargetOnly(1, 0.14255f * knob(eMid)); // A1
        m_aRamp.setTargetOnly(5, bassWeight());
    }
    if (isChanged(mask, eTreble))
        m_aRamp.setTargetOnly(3, 0.5f * tubeGain(33.2f * (knob(eTreble) - 1.0f) - 3.9f)); // A3
    if (isChanged(mask, ePresence)) {
        const float v = knob(ePresence);
        m_aRamp.setTargetOnly(4, 0.00389367f * v);          // B0: feedback, low band
        m_aRamp.setTargetOnly(0, 0.00389367f * (1.0f - v)); // A0: feedback, full band
    }
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_zeruzVariacSpan, 1.0f);
        applyGridBias();
    }
    if (isChanged(mask, eSag)) {
        m_aModel.fSagOffset = -40.0f * (knob(eSag) - 0.5f) + c_zeruzSagCentre;
        applySagRate();
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        m_aSupply.fDischarge = c_zeruzDischarge * tubeGain(0.5f * r - c_zeruzResponseOffset) * m_aRates.fPeriod;
        applySagRate();
        for (int i = 0; i < 4; ++i)
            m_aModel.fSupplyCorner[i] = fixedCorner(r + c_zeruzSupplyNote[i]);
        m_aSupply.fChokeCorner = m_aModel.fSupplyCorner[0];
        m_aSupply.vNodeCorners = Vec4(m_aModel.fSupplyCorner[1], m_aModel.fSupplyCorner[2],
                                      m_aModel.fSupplyCorner[3], 0.0f);
    }
    if (isChanged(mask, eBias)) {
        m_aModel.fBiasFactor = 2.0f - 2.0f * knob(eBias);
        applyGridBias();
    }
    m_aRamp.requestStart();
}

void VaneZeruz::applySpeakerLoad()
{
    m_fOutputCoupling = c_zeruzCouplingFactor * applySpeakerSections();
}

void VaneZeruz::applyResume()
{
    const float bPlus = m_aSupply.fBPlus;
    m_aSupply.fReservoir = 0.9162f * bPlus;
    m_aSupply.fFilter = 0.9169f * bPlus;
    m_aSupply.vNodes = Vec4(0.6691f * bPlus, 0.5754f * bPlus, 0.5409f * bPlus, 0.0f);
    m_aSupply.fChoke = 1.0f;
    const float n1 = m_aSupply.node(0);
    const float n2 = m_aSupply.node(1);
    const float n3 = m_aSupply.node(2);
    m_vSupply = Vec4(n3, n2, n1, n1);
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_fPowerReciprocal = 1.0f / m_aSupply.fReservoir;
    m_aStages.vCoupling = Vec4::zero();
    m_aStages.vPlate = Vec4(0.3748f, 0.3238f, 0.4383f, 0.4406f) * Vec4(bPlus);
    m_aStages.vCathode = Vec4(0.0054f * bPlus, 0.0f, 0.0f, 0.0f);
    // The tone high-passes sit at the cathode follower's plate, the
    // first-stage coupling at the first plate (so the coupled output is 0).
    m_vH1 = Vec4(0.0f, 0.3237f * bPlus, 0.0f, 0.3237f * bPlus);
    m_vH2 = Vec4(0.0f, 0.0f, 0.3748f * bPlus, 0.0f);
    m_vPowerCoupling = Vec4(0.4383f * bPlus, 0.4406f * bPlus, 0.0f, 0.0f);
    m_fFirstStage = 0.0f;
    m_fFeedback = 0.0f;
}

// The step's longest chain is its feedback loop: the low-passed speaker-load
// output through its DC blocker and the presence network into the splitter
// halves, the power stage and the load again. It is written as few
// operations as its linear parts allow: the blocked feedback h0 enters the
// splitter halves' grid index as one product and sum (its weight through the
// presence low-pass formed beside the chain), the halves' curves enter the
// power grid index likewise, and the load's output enters the feedback
// through the sum of its section gains. The states themselves are updated in
// their own form, off the chain; the first and second triodes (lanes 0 and 1)
// compute as before.
float VaneZeruz::subStep(float u, float noise, int /*row*/)
{
    m_aRamp.advance();
    const Vec4 a = m_aRamp.current(0);
    const Vec4 b = m_aRamp.current(1);
    const Vec4 z = m_aStages.vPlate;

    // 1. Tone and feedback network from the previous step's plates: the
    //    feedback's DC blocker and presence low-pass, the bass high- and
    //    low-pass of the follower, the bright cap and the warm low-passes of
    //    the first stage, the treble high-pass; the first stage's coupling.
    const float firstStage = m_fFirstStage;
    const float presenceState = m_vH2.first();
    const float presenceCorner = m_vH2Corner.first();
    const Vec4 h = OnePole::highPass(m_vH1, Vec4(m_fFeedback, z.lane(1), firstStage, z.lane(1)), m_vH1Corner);
    const Vec4 toH2 = Vec4(h.first(), h.lane(1), z.first(), m_vH1.lane(2));
    m_fFirstStage = OnePole::highPass(m_vH2, toH2, m_vH2Corner).lane(2);

    // 2. Mixes: the splitter's input (the blocked feedback through presence,
    //    then the tone stack), linear in h0: splitter = h0 x weight + rest;
    //    and the second stage's (bright and warm channels).
    const Vec4 ah = a * h;
    const Vec4 bh = b * Vec4(m_vH2.first(), m_vH2.lane(1), firstStage, m_vH2.lane(3));
    const float b0 = b.first();
    const float weight = a.first() + b0 * presenceCorner;
    const float rest = (ah.lane(1) + bh.lane(1) + ah.lane(3)) + b0 * (presenceState - presenceState * presenceCorner);
    const float second = ah.lane(2) + bh.lane(2) + bh.lane(3);

    // 3. to 7. The four stages, the push-pull pair, the speaker load and the
    //    feedback it sends back; the supply.
    const tSplitterStep step{.others = Vec4(u, second, rest, rest) + m_vNoise * Vec4(noise),
                             .weights = Vec4(0.0f, 0.0f, weight, weight),
                             .x = Vec4::splat<0>(h),
                             .supply = m_vSupply,
                             .reciprocal = m_vReciprocal,
                             .powerReciprocal = m_fPowerReciprocal,
                             .drive = c_zeruzDrive};
    const float load = splitterIntoLoad(step, m_aStages, m_vPowerCoupling, m_fPowerCorner, m_aPower, m_aLoad,
                                        m_aSupply, m_fFeedback, m_fFeedbackCorner);

    // 8. The supplies of the next step.
    const float n1 = m_aSupply.node(0);
    m_vSupply = Vec4(m_aSupply.node(2), m_aSupply.node(1), n1, n1);
    m_vReciprocal = exactReciprocal(m_vSupply);
    m_fPowerReciprocal = exactReciprocal(Vec4(m_aSupply.fReservoir)).first();
    return load * m_fOutputCoupling;
}

template void TubeKernel<VaneZeruz>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
