#include "dsp/src/VaneAC30_DSP.h"

namespace QZ::DSP {

namespace {

constexpr int c_ac30Curves[4] = {16, 17, 18, 19};
constexpr int c_ac30PowerCurve = 20;
constexpr float c_ac30Scale[4] = {16537.6f, 8775.68f, 13900.8f, 13593.6f};
constexpr float c_ac30Offset[4] = {207.36f, 138.24f, 125.44f, 128.0f};
constexpr float c_ac30CouplingNote[4] = {-20.0f, -20.0f, -15.0f, -15.0f};
constexpr float c_ac30PlateNote[4] = {115.0f, 130.0f, 131.0f, 130.0f};
// Lanes 0, 1: the cathodes; lanes 2, 3: the tone-cut low-passes (note 74).
constexpr float c_ac30SecondNote[4] = {-19.0f, -9.0f, 74.0f, 74.0f};
constexpr float c_ac30CathodeFactor[4] = {0.0112727266f, 0.0092f, 0.0f, 0.0f};
// Tone network: K lanes 0 and 2 (523 Hz, 8.2 Hz), G lanes 0 and 3 (9.4 kHz,
// open); lanes 1 (and K 3, G 2) follow the knobs.
constexpr float c_ac30KNote0 = 72.0f;
constexpr float c_ac30KNote2 = 0.0f;
constexpr float c_ac30GNote0 = 122.0f;
constexpr float c_ac30SplitNote = 27.0f;
constexpr float c_ac30CathodeNote = 8.0f;      // power cathode, 12.98 Hz
constexpr float c_ac30TransformerNote = 124.0f; // 10.5 kHz
// Power tubes: share of the filter capacitor, grid scale, fixed bias -7.3 V.
constexpr float c_ac30GridScale = 6809.6f;
constexpr float c_ac30FixedBias = -7.3f;
// The volumes' floor is the table's gain(-30) (0.0316227749), so both are
// exactly 0 at 0; 1.03265548 makes the normal volume 1 at 1.
constexpr float c_ac30FloorDB = -30.0f;
constexpr float c_ac30VariacSpan = 1050.0f;
constexpr float c_ac30ResponseOffset = 34.0f;
constexpr float c_ac30Discharge = -414.9f;
constexpr float c_ac30CouplingFactor = 0.0005f;

} // namespace

void VaneAC30::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(c_ac30Curves[l]);
    m_aStages.vScale = Vec4::load(c_ac30Scale);
    m_aStages.vOffset = Vec4::load(c_ac30Offset);
    m_aStages.vCathodeFactor = Vec4::load(c_ac30CathodeFactor);
    m_aStages.vCoupling = m_aStages.vPlate = m_aStages.vCathode = Vec4::zero();
    m_aStages.vInputCorner = m_aStages.vPlateCorner = m_aStages.vCathodeCorner = Vec4::zero();
    m_aPower.pCurve = tubeCurve(c_ac30PowerCurve);
    m_aPower.fScreenShare = 0.056f;
    m_aPower.fGridScale = c_ac30GridScale;
    m_aPower.fGridBias = c_ac30FixedBias * c_ac30GridScale;
    m_aPower.fIndexOffset = 118.016f;
    m_vNoise = Vec4(9e-7f, 1.3e-5f, 0.0f, 0.0f);
    m_vToneCut = m_vToneK = m_vToneG = m_vPipeline = m_vSplitCoupling = m_vPowerState = Vec4::zero();
    m_vToneCutCorner = m_vToneKCorner = m_vToneGCorner = m_vPowerCorner = Vec4::zero();
    m_fSplitCorner = 0.0f;
    // Chain: V -> N2 (0.96) -> N3 (0.91); N1 idle.
    m_aSupply.vNodeWeights = Vec4(0.96f, 0.91f, 0.0f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_fPowerReciprocal = 0.0f;
    for (float& c : m_aFixedToneCorner)
        c = 0.0f;
    m_aModel = tModel();
    for (int k = eNormalVolume; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eNormalVolume, 0.0f);
    presetKnob(eToneCut, 0.0f);
    presetKnob(eTremoloDepth, 0.0f);
    presetKnob(eHz, 0.0f);
}

void VaneAC30::applyFixedCorners()
{
    alignas(16) float coupling[4];
    alignas(16) float plate[4];
    alignas(16) float second[4];
    for (int l = 0; l < 4; ++l) {
        coupling[l] = fixedCorner(c_ac30CouplingNote[l]);
        plate[l] = fixedCorner(c_ac30PlateNote[l]);
        second[l] = fixedCorner(c_ac30SecondNote[l]);
    }
    m_aStages.vInputCorner = Vec4::load(coupling);
    m_aStages.vPlateCorner = Vec4::load(plate);
    m_aStages.vCathodeCorner = Vec4(second[0], second[1], 0.0f, 0.0f);
    m_vToneCutCorner = Vec4(0.0f, 0.0f, second[2], second[3]);
    m_aFixedToneCorner[0] = fixedCorner(c_ac30KNote0);
    m_aFixedToneCorner[2] = fixedCorner(c_ac30KNote2);
    m_aFixedToneCorner[3] = 0.0f;
    m_aFixedToneCorner[4] = fixedCorner(c_ac30GNote0);
    m_aFixedToneCorner[7] = 1.0f;
    m_fSplitCorner = fixedCorner(c_ac30SplitNote);
    m_vPowerCorner = Vec4(fixedCorner(c_ac30CathodeNote), 0.0f, fixedCorner(c_ac30TransformerNote), 0.0f);
    applyToneCorners();
}

void VaneAC30::applyToneCorners()
{
    const float* f = m_aFixedToneCorner;
    m_aModel.fToneKCorner[0] = f[0];
    m_aModel.fToneKCorner[2] = f[2];
    m_aModel.fToneKCorner[3] = f[3];
    m_aModel.fToneGCorner[0] = f[4];
    m_aModel.fToneGCorner[3] = f[7];
    m_vToneKCorner = Vec4::loadUnaligned(m_aModel.fToneKCorner);
    m_vToneGCorner = Vec4::loadUnaligned(m_aModel.fToneGCorner);
}

void VaneAC30::applySagRate()
{
    m_aSupply.fCharge = 1000.0f * m_aRates.fPeriod *
                        tubeGain(0.5f * m_aModel.fResponse - c_ac30ResponseOffset + m_aModel.fSagOffset);
}

void VaneAC30::applyKnobs(uint32_t mask)
{
    auto volumeGain = [](float x) { return tubeGain(30.0f * x - 30.0f) - tubeGain(c_ac30FloorDB); };
    auto trebleDirect = [](float x) { return (0.0292f - 0.02f * x) * 0.562f; };
    if (isChanged(mask, eNormalVolume))
        m_aRamp.setTargetOnly(6, volumeGain(knob(eNormalVolume)) * 1.03265548f); // B2
    if (isChanged(mask, eBrilliantVolume)) {
        const float x = knob(eBrilliantVolume);
        m_aRamp.setTargetOnly(4, volumeGain(x) * 1.83606148f);                     // B0
        m_aRamp.setTargetOnly(8, -2.12382102f * ((x - 0.5f) * (x - 0.5f) - 0.25f)); // C0: bright boost
    }
    if (isChanged(mask, eTreble)) {
        const float x = knob(eTreble);
        const float a = trebleDirect(x);
        m_aRamp.setTargetOnly(5, a);                                  // B1
        m_aRamp.setTargetOnly(10, a * m_aModel.fBassFactor);          // C2
        m_aRamp.setTargetOnly(9, 0.0839065909f * x * x * x);          // C1
        m_aModel.fToneGCorner[1] = m_aRates.cornerHz(tubeFreq(27.7f * x * x * x + 86.3f));
    }
    if (isChanged(mask, eBass)) {
        const float x = knob(eBass);
        m_aModel.fBassFactor = 4.4884f * x;
        m_aRamp.setTargetOnly(10, m_aModel.fBassFactor * m_aRamp.target(5)); // C2
        m_aModel.fToneKCorner[1] = fixedCorner(25.0f - 17.0f * x);
        m_aModel.fToneGCorner[2] = fixedCorner(73.0f - 24.0f * x);
    }
    if (isChanged(mask, eTreble) || isChanged(mask, eBass))
        applyToneCorners();
    if (isChanged(mask, eToneCut)) {
        const float x = knob(eToneCut);
        m_aRamp.setTargetOnly(0, 0.631f * (1.0f - x));
        m_aRamp.setTargetOnly(1, 0.631f * (1.0f - x));
        m_aRamp.setTargetOnly(2, 0.631f * x);
        m_aRamp.setTargetOnly(3, 0.631f * x);
    }
    if (isChanged(mask, eTremoloSpeed)) {
        m_aModel.fTremoloSpeed = 5.0f * knob(eTremoloSpeed) + 2.0f;
        m_aModel.fTremoloIncrement = m_aModel.fTremoloSpeed * 4.0f * m_aRates.fPeriod;
    }
    if (isChanged(mask, eTremoloDepth)) {
        // The depth keeps the sign of the running half-wave; switching the
        // tremolo on starts it from phase 0.
        const float x = knob(eTremoloDepth);
        const float depth = m_aModel.fTremoloDepth < 0.0f ? -10.0f * x : 10.0f * x;
        m_aModel.fTremoloDepth = depth;
        if (depth != 0.0f) {
            if (!m_aModel.bTremoloOn)
                m_aModel.fTremoloPhase = 0.0f;
            m_aModel.bTremoloOn = true;
        } else {
            m_aModel.bTremoloOn = false;
        }
    }
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac))
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_ac30VariacSpan, 1.0f);
    if (isChanged(mask, eSag)) {
        m_aModel.fSagOffset = (knob(eSag) - 0.5f) * -40.0f;
        applySagRate();
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        m_aSupply.fDischarge = c_ac30Discharge * m_aRates.fPeriod * tubeGain(0.5f * r - c_ac30ResponseOffset);
        applySagRate();
        m_aModel.fSupplyCorner[0] = fixedCorner(r + 2.0f);
        m_aModel.fSupplyCorner[1] = 0.0f;
        m_aModel.fSupplyCorner[2] = fixedCorner(r - 42.0f);
        m_aModel.fSupplyCorner[3] = fixedCorner(r - 56.0f);
        m_aSupply.fChokeCorner = m_aModel.fSupplyCorner[0];
        m_aSupply.vNodeCorners = Vec4(m_aModel.fSupplyCorner[2], m_aModel.fSupplyCorner[3], 0.0f, 0.0f);
    }
    if (isChanged(mask, eBias))
        m_aModel.fBiasFactor = 0.11f * knob(eBias);
    m_aRamp.requestStart();
}

void VaneAC30::applySpeakerLoad()
{
    m_fOutputCoupling = c_ac30CouplingFactor * applySpeakerSections();
}

void VaneAC30::applyResume()
{
    const Vec4 bPlus(m_aSupply.fBPlus);
    m_aSupply.fReservoir = 0.6461f * m_aSupply.fBPlus;
    m_aSupply.fFilter = 0.6319f * m_aSupply.fBPlus;
    m_aSupply.fChoke = 1.0f;
    m_aSupply.vNodes = Vec4(0.6052f, 0.5457f, 0.0f, 0.0f) * bPlus;
    m_vSupply = Vec4(0.6052f, 0.5457f, 0.6319f, 0.6319f) * bPlus;
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_fPowerReciprocal = 1.0f / m_aSupply.fReservoir;
    m_aStages.vCoupling = Vec4::zero();
    m_aStages.vPlate = Vec4(0.3685f, 0.3301f, 0.4556f, 0.4528f) * bPlus;
    m_aStages.vCathode = Vec4(0.2366f, 0.2155f, 0.0f, 0.0f) * bPlus * m_aStages.vCathodeFactor;
    m_vToneCut = Vec4(0.0f, 0.0f, 0.4556f, 0.4528f) * bPlus;
    m_vToneK = Vec4(0.3685f, 0.33f, 0.3684f, 0.0f) * bPlus;
    m_vToneG = Vec4(0.0f, 0.0f, 0.0f, 0.3685f) * bPlus;
    m_vPowerState = Vec4(0.3554f, 0.0f, 0.0f, 0.0f) * bPlus;
    m_vSplitCoupling = Vec4(0.2876f, 0.2858f, 0.0f, 0.0f) * bPlus;
    m_vPipeline = Vec4::zero();
}

// The supply's loop (the power stage's current into the reservoir and the
// filter, their reciprocals into the splitter sides and on into the power
// grids) is kept short: the nodes and the filter move slowly, so the stages
// take them, and their reciprocals formed at the frame's last sub-step, as
// the frame before left them; only the reservoir's reciprocal, which swings
// with the playing, is taken every sub-step. The splitter sides' curves
// enter the power grid index as one product and one sum (the plate
// low-pass, the tone cut's direct and low-passed shares, the coupling, the
// cathode's bias feedback, the tremolo, the screen share, the grid scale and
// the reservoir's reciprocal folded into a factor and an offset beside the
// chain). The states themselves are updated in their own form, off the
// chain.
float VaneAC30::subStep(float u, float noise, int row)
{
    m_aRamp.advance();
    const Vec4 cut = m_aRamp.current(0);

    // Stages: the input triode takes u, the others the pipeline register.
    const Vec4 input = Vec4(_mm_move_ss(m_vPipeline.get(), _mm_set_ss(u))) + m_vNoise * Vec4(noise);
    const Vec4 curve = CurveLookup::read(m_aStages.pCurve, m_aStages.gridIndex(input, m_vReciprocal));

    // The power grids (lanes 2 and 3, the splitter sides'): the new plate
    // state p is P + c (curve x supply - P), the side's drive is
    // direct x p + low x (T + t (p - T)), less its coupling and the bias,
    // plus the tremolo; so the grid is curve x weight x c x supply plus the
    // rest, with weight = direct + low x t.
    const float shift = powerGridShift();
    const Vec4 plateState = m_aStages.vPlate;
    const Vec4 plateCorner = m_aStages.vPlateCorner;
    const Vec4 toneCut = m_vToneCut;
    const Vec4 weight = Vec4(_mm_movelh_ps(cut, cut)) + cut * m_vToneCutCorner;
    const Vec4 scale(m_aPower.fGridScale * m_fPowerReciprocal);
    const Vec4 factor = weight * plateCorner * m_vSupply * scale;
    const Vec4 rest = ((weight * (plateState - plateState * plateCorner) + cut * (toneCut - toneCut * m_vToneCutCorner)) -
                       Vec4(_mm_movelh_ps(m_vSplitCoupling, m_vSplitCoupling))) +
                      Vec4(shift);
    const float screen = m_aPower.fScreenShare * m_aSupply.fFilter * m_aPower.fGridScale + m_aPower.fGridBias;
    const Vec4 offset = rest * scale + Vec4(screen * m_fPowerReciprocal + m_aPower.fIndexOffset);
    const auto [pushCurve, pullCurve] = CurveLookup::readPair<2>(m_aPower.pCurve, curve * factor + offset);
    const float reservoir = m_aSupply.fReservoir;
    const float push = pushCurve * reservoir;
    const float pull = pullCurve * reservoir;

    // The states in their own form: the stages, the tone cut, the splitter
    // halves' coupling.
    m_aStages.settle(input, curve, m_vSupply);
    const Vec4 plates = m_aStages.vPlate;
    OnePole::lowPass(m_vToneCut, plates, m_vToneCutCorner);
    const Vec4 direct = cut * Vec4(_mm_movehl_ps(Vec4::zero(), plates));
    const Vec4 lowPassed = cut * m_vToneCut;
    const Vec4 halves = direct + Vec4(_mm_movehl_ps(Vec4::zero(), lowPassed));
    OnePole::highPass(m_vSplitCoupling, halves, Vec4(m_fSplitCorner));

    // Tone network, from this step's plates: (p0, p1, previous first, the
    // same) into K, (q0, q1, q1, p0) into G.
    const Vec4 toK = _mm_movelh_ps(plates, Vec4::splat<3>(m_vToneG));
    const Vec4 q = OnePole::highPass(m_vToneK, toK, m_vToneKCorner);
    const __m128 q1p0 = _mm_shuffle_ps(q, plates, _MM_SHUFFLE(0, 0, 1, 1));
    const Vec4 rd = OnePole::highPass(m_vToneG, Vec4(_mm_shuffle_ps(q, q1p0, _MM_SHUFFLE(2, 1, 1, 0))), m_vToneGCorner);
    const Vec4 sv = m_aRamp.current(1) * q +
                    m_aRamp.current(2) * Vec4(_mm_shuffle_ps(rd, m_vToneG, _MM_SHUFFLE(2, 2, 1, 0)));
    // The splitter's input sv1 + sv2 in lane 1, then (0, sv0, it, it).
    const Vec4 toSplitter = sv + Vec4::shuffle<2, 2, 2, 2>(sv);
    m_vPipeline = _mm_move_ss(_mm_shuffle_ps(sv, toSplitter, _MM_SHUFFLE(1, 1, 0, 0)), _mm_setzero_ps());

    // Power cathode (sum) and output transformer (difference).
    OnePole::lowPass(m_vPowerState, Vec4(push + pull, 0.0f, push - pull, 0.0f), m_vPowerCorner);
    const float load = m_aLoad.run(m_vPowerState.lane(2));

    m_aSupply.step(push + pull);
    if (row == 0) { // the frame's last sub-step
        m_vSupply = _mm_movelh_ps(m_aSupply.vNodes, Vec4(m_aSupply.fFilter)); // N1, N2, filter, filter
        m_vReciprocal = exactReciprocal(m_vSupply);
    }
    m_fPowerReciprocal = exactReciprocal(Vec4(m_aSupply.fReservoir)).first();
    return load * m_fOutputCoupling;
}

// What the power grids get besides their coupled drive: the cathode's bias
// feedback and, while it runs, the tremolo (whose phase this moves).
float VaneAC30::powerGridShift()
{
    const float bias = -(m_aModel.fBiasFactor * m_vPowerState.first());
    if (!m_aModel.bTremoloOn)
        return bias;
    float& phase = m_aModel.fTremoloPhase;
    phase += m_aModel.fTremoloIncrement;
    if (phase > 1.0f) {
        phase -= 2.0f;
        m_aModel.fTremoloDepth = -m_aModel.fTremoloDepth;
    }
    return bias + (1.0f - phase * phase) * m_aModel.fTremoloDepth;
}

template void TubeKernel<VaneAC30, 3>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
