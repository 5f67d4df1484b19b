#include "dsp/src/VaneVevozIdu_DSP.h"

#include "dsp/src/VaneVevozIduData_DSP.h"
#include "dsp/src/VevozIduDesign_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

namespace design = VevozIduDesign;
namespace data = VevozIduData;

// Fixed corners as notes: the input coupling (0.455 Hz), the first stage's
// output coupling and the transformer's low end (25.96 Hz), the second
// stage's and the splitter sides' input couplings, the first stage's cathode
// (4.331 Hz), the splitter-to-power couplings and the stage supply's low-pass
// (0.383 Hz).
constexpr float kInputCouplingNote = -50.0f;
constexpr float kFirstCouplingNote = 20.0f;
constexpr float kSecondInputNote = -20.0f;
constexpr float kSplitterInputNote[2] = {-2.0f, -1.0f};
constexpr float kFirstCathodeNote = -11.0f;
constexpr float kPowerCouplingNote[2] = {-27.0f, -24.0f};
constexpr float kStageSupplyNote = -53.0f;
// Plate low-passes and the transformer's high end, in hertz.
constexpr float kPlateHz = 16000.0f;
// Grid conduction: a drive above its state charges it at 6666.6665 / F, the
// state discharges toward 0 at 45.4545 / F (direct coefficients, no 2 pi).
constexpr float kGridChargeRate = 6666.6665f;
constexpr float kGridDischargeRate = 45.4545f;
// Response-dependent corners of the power node and the screen node.
constexpr float kPowerNodeNote = 2.0f;
constexpr float kScreenNodeNote = -12.0f;
// Noise amplitudes of the first two stages' outputs.
constexpr float kFirstNoise = 3.86e-05f;
constexpr float kSecondNoise = 0.00082f;
// Output coupling of the speaker load (x model[23]; the flat load's value).
constexpr float kCouplingFactor = 0.00439632684f;
// The mixing network at the second grid: each wiper's source resistance
// t (1 - t) x 1 MOhm plus a 220 kOhm mixing resistor.
constexpr double kPotOhms = 1.0e6;
constexpr double kMixOhms = 2.2e5;

double polynomial(const double* c, int n, double t)
{
    double y = 0.0;
    for (int i = n; i-- > 0;)
        y = y * t + c[i];
    return y;
}

template <int N>
double fitted(const double (&c)[N], float taper)
{
    return polynomial(c, N, static_cast<double>(taper));
}

// The channel gain: linear up to the knee, 1 / (2 - taper) above it.
float channelGain(float knob, float taper)
{
    if (knob <= design::kVolumeKnee)
        return static_cast<float>(design::kKneeSlope * knob);
    return 1.0f / (2.0f - taper);
}

double mixConductance(float taper)
{
    return 1.0 / (static_cast<double>(taper) * (1.0 - taper) * kPotOhms + kMixOhms);
}

} // namespace

void VaneVevozIdu::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(design::kStageCurve[l]);
    m_aStages.vScale = Vec4::loadUnaligned(design::kStageScale);
    m_aStages.vOffset = Vec4::loadUnaligned(design::kStageOffset);
    m_aStages.vCathodeFactor = Vec4::loadUnaligned(design::kCathodeFactor);
    m_aStages.vCoupling = m_aStages.vPlate = m_aStages.vCathode = Vec4::zero();
    m_aStages.vInputCorner = m_aStages.vPlateCorner = Vec4::zero();
    m_aStages.vCathodeCorner = Vec4(0.0f, 1.0f, 1.0f, 1.0f);
    m_aPower.pCurve = tubeCurve(design::kPowerCurve);
    m_aPower.fScreenShare = design::kScreenFactor;
    m_aPower.fGridScale = design::kGridScale;
    m_aPower.fIndexOffset = data::kPowerIndexOffset;
    for (int i = 0; i < 7; ++i)
        m_vTaper[i] = Vec4(data::kVolumeTaper[i], data::kVolumeTaper[i], data::kToneTaper[i], 0.0f);
    m_vNoise = m_vEqLow = m_vNodes = m_vNodeCorners = Vec4::zero();
    m_vPowerCoupling = m_vPowerCorner = m_vGridState = Vec4::zero();
    m_vNodeWeights = Vec4(design::kPowerNodeShare / data::kReservoirShare, design::kScreenWeight,
                          design::kStageSupplyWeight, 0.0f);
    m_fFirstCoupling = m_fFirstCouplingCorner = 0.0f;
    m_fTransformer[0] = m_fTransformer[1] = 0.0f;
    m_fTransformerCorner[0] = m_fTransformerCorner[1] = 0.0f;
    m_fGridCharge = m_fGridDischarge = m_fPivotCorner = 0.0f;
    m_fBrightTreble = 0.0f;
    m_aModel = tModel();
    // The reservoir alone: the skeleton's choke chain is not stepped.
    m_aSupply.fChokeCorner = 0.0f;
    m_aSupply.vNodeCorners = Vec4::zero();
    for (int k = eVolBright; k <= eBias; ++k)
        presetKnob(k, 0.5f);
    presetKnob(eHz, 0.0f);
}

void VaneVevozIdu::applyFixedCorners()
{
    m_aStages.vInputCorner = Vec4(fixedCorner(kInputCouplingNote), fixedCorner(kSecondInputNote),
                                  fixedCorner(kSplitterInputNote[0]), fixedCorner(kSplitterInputNote[1]));
    m_aStages.vPlateCorner = Vec4(m_aRates.cornerHz(kPlateHz));
    m_aStages.vCathodeCorner = Vec4(fixedCorner(kFirstCathodeNote), 1.0f, 1.0f, 1.0f);
    m_vPowerCorner = Vec4(fixedCorner(kPowerCouplingNote[0]), fixedCorner(kPowerCouplingNote[1]), 0.0f, 0.0f);
    m_vNodeCorners = Vec4(m_vNodeCorners.lane(0), m_vNodeCorners.lane(1), fixedCorner(kStageSupplyNote), 0.0f);
    m_fFirstCouplingCorner = fixedCorner(kFirstCouplingNote);
    m_fTransformerCorner[0] = m_aRates.cornerHz(kPlateHz);
    m_fTransformerCorner[1] = fixedCorner(kFirstCouplingNote);
    m_fGridCharge = OnePole::coeff(kGridChargeRate, m_aRates.fPeriod);
    m_fGridDischarge = OnePole::coeff(kGridDischargeRate, m_aRates.fPeriod);
    m_fPivotCorner = m_aRates.cornerHz(static_cast<float>(design::kTonePivotHz));
}

void VaneVevozIdu::applyGridBias()
{
    m_aPower.fGridBias = m_aModel.fBias * design::kGridScale;
}

void VaneVevozIdu::applySagRate()
{
    m_aSupply.fCharge = 1000.0f *
                        tubeGain(0.5f * m_aModel.fResponse - design::kResponseOffset + m_aModel.fSagOffset) *
                        m_aRates.fPeriod;
}

void VaneVevozIdu::applyKnobs(uint32_t mask)
{
    uint32_t eq = 0;
    if (isChanged(mask, eVolBright))
        eq |= eBrightVolumeSet | eBrightTonePart;
    if (isChanged(mask, eVolNormal))
        eq |= eNormalVolumeSet | eNormalTonePart;
    if (isChanged(mask, eTone))
        eq |= eBrightTonePart | eNormalTonePart;
    if (eq != 0)
        setEQ(eq);
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), design::kVariacSpan, design::kBPlusFloor);
        const float node = design::kPowerNodeShare * m_aSupply.fBPlus;
        m_aModel.fPlateScale = node >= design::kMinPowerNode ? design::kPlateScaleNumerator / node
                                                             : design::kMinPlateScale;
    }
    if (isChanged(mask, eSag)) {
        m_aModel.fSagOffset = -40.0f * (knob(eSag) - 0.5f) + design::kSagCentre;
        applySagRate();
        m_vNoise = Vec4(m_vNoise.lane(0), kSecondNoise, 0.0f, 0.0f);
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        m_aSupply.fDischarge = design::kDischarge * tubeGain(0.5f * r - design::kResponseOffset) * m_aRates.fPeriod;
        applySagRate();
        m_vNodeCorners = Vec4(fixedCorner(r + kPowerNodeNote), fixedCorner(r + kScreenNodeNote),
                              m_vNodeCorners.lane(2), 0.0f);
        m_vNoise = Vec4(kFirstNoise, m_vNoise.lane(1), 0.0f, 0.0f);
    }
    if (isChanged(mask, eBias)) {
        m_aModel.fBias = design::kBiasPerKnob * knob(eBias);
        applyGridBias();
    }
    m_aRamp.requestStart();
}

// The equaliser's targets. Each channel has two lanes, a low-pass of the
// first stage's coupled output and its complement, weighted:
// - normal: a tilt about the pivot (tone) and the top corner that the volume
//   pot's source resistance sets with the next grid (low-pass only);
// - bright: the same tilt and the bright capacitor, whose treble weight
//   over the wiper's share fades as the volume rises.
// A channel's weights are normalised by one over the sum of its low-pass
// weights, the wiper's share (the volume taper) scales both lanes, the
// channel gain is 1 / (2 - taper) above the knee, and the mixing network
// shares the second grid between the channels by the conductance of their
// wipers.
void VaneVevozIdu::setEQ(uint32_t flags)
{
    alignas(16) float taper[4];
    const Vec4 v(knob(eVolBright), knob(eVolNormal), knob(eTone), 0.0f);
    Vec4 t = m_vTaper[6];
    for (int i = 5; i >= 0; --i)
        t = t * v + m_vTaper[i];
    t.store(taper);
    for (int i = 0; i < 3; ++i)
        m_aModel.fTaper[i] = taper[i];
    const float bright = taper[0];
    const float normal = taper[1];
    const float tone = taper[2];
    auto target = [this](eEqVector vector, eEqLane lane, double value) {
        m_aRamp.setTargetOnly(eqLane(vector, lane), static_cast<float>(value));
    };
    auto corner = [this](double hertz) { return m_aRates.cornerHz(static_cast<float>(hertz)); };

    if ((flags & eBrightVolumeSet) != 0) {
        target(eCorners, eBrightCap, corner(fitted(data::kBrightCornerHz, bright)));
        m_fBrightTreble = static_cast<float>(fitted(data::kBrightTreble, bright));
        m_aModel.fChannelGain[0] = channelGain(knob(eVolBright), bright);
        target(eGains, eBrightTilt, m_aModel.fChannelGain[0]);
        target(eGains, eBrightCap, m_aModel.fChannelGain[0]);
    }
    if ((flags & eNormalVolumeSet) != 0) {
        target(eCorners, eNormalTop, corner(fitted(data::kNormalCornerHz, normal)));
        m_aModel.fChannelGain[1] = channelGain(knob(eVolNormal), normal);
        target(eGains, eNormalTilt, m_aModel.fChannelGain[1]);
        target(eGains, eNormalTop, m_aModel.fChannelGain[1]);
    }
    const double tiltLow = fitted(data::kTiltLow, tone);
    const double tiltHigh = fitted(data::kTiltHigh, tone);
    const double share = 1.0 / (tiltLow + 1.0); // one over the low-pass weights' sum
    if ((flags & eBrightTonePart) != 0) {
        target(eCorners, eBrightTilt, m_fPivotCorner);
        target(eLowWeights, eBrightTilt, tiltLow * share * bright);
        target(eHighWeights, eBrightTilt, tiltHigh * share * bright);
        target(eLowWeights, eBrightCap, share * bright);
        target(eHighWeights, eBrightCap, m_fBrightTreble * share * bright);
    }
    if ((flags & eNormalTonePart) != 0) {
        target(eCorners, eNormalTilt, m_fPivotCorner);
        target(eLowWeights, eNormalTilt, tiltLow * share * normal);
        target(eHighWeights, eNormalTilt, tiltHigh * share * normal);
        target(eLowWeights, eNormalTop, share * normal);
        target(eHighWeights, eNormalTop, 0.0);
    }
    if ((flags & (eBrightVolumeSet | eNormalVolumeSet)) != 0) {
        const double gBright = mixConductance(bright);
        const double gNormal = mixConductance(normal);
        const double mixBright = gBright / (gBright + gNormal);
        target(eMix, eNormalTilt, 1.0 - mixBright);
        target(eMix, eNormalTop, 1.0 - mixBright);
        target(eMix, eBrightTilt, mixBright);
        target(eMix, eBrightCap, mixBright);
    }
}

void VaneVevozIdu::applySpeakerLoad()
{
    const tSpeakerRow& row = speakerRow();
    if (row.isFlat()) {
        m_aLoad.setFlat();
        m_fOutputCoupling = kCouplingFactor;
        return;
    }
    // The load runs at the input rate.
    const float rate = m_aRates.fSampleRate;
    m_aLoad.setFromRow(row.fRow, 0.31830987f * rate, rate * 7.936502e-5f);
    if (row.iType == kBassCabinet)
        m_aLoad.setGain(1, 0.55f * row.fRow[17]);
    else if (row.iType >= kFirstRotator && row.iType <= kLastRotator)
        m_aLoad.setGain(0, 0.5f * row.fRow[8]);
    m_fOutputCoupling = kCouplingFactor * row.fRow[23];
}

// The settled state on silence: stages at their idle plates (shares of the
// stage supply solved on the curves), cathodes at k (supply - plate), every
// coupling state at the level it blocks, the supply nodes at their idle
// shares of B+, the equaliser, grids and transformer at rest.
void VaneVevozIdu::applyResume()
{
    const float reservoir = settledReservoir();
    m_aSupply.fReservoir = reservoir;
    m_aSupply.fChoke = m_aSupply.fFilter = 0.0f;
    const float powerNode = m_vNodeWeights.lane(0) * reservoir;
    const float supply = std::max(design::kStageSupplyWeight * powerNode, design::kStageSupplyFloor);
    m_vNodes = Vec4(powerNode, design::kScreenWeight * reservoir, supply, 0.0f);
    const Vec4 plate = Vec4::loadUnaligned(data::kIdlePlate) * Vec4(supply);
    m_aStages.vPlate = plate;
    m_aStages.vCathode = m_aStages.vCathodeFactor * (Vec4(supply) - plate);
    m_aStages.vCoupling = Vec4(0.0f, 0.0f, plate.lane(1), plate.lane(1));
    m_fFirstCoupling = plate.lane(0);
    m_vEqLow = Vec4::zero();
    m_vPowerCoupling = Vec4(plate.lane(2), plate.lane(3), 0.0f, 0.0f);
    m_vGridState = Vec4::zero();
    m_fTransformer[0] = m_fTransformer[1] = 0.0f;
}

float VaneVevozIdu::plateVoltage(float powerNode) const
{
    return std::max(m_aModel.fPlateScale * powerNode + design::kPlateOffset, design::kStageSupplyFloor);
}

// The reservoir voltage at which the rectified mains, averaged over a mains
// period, delivers what the two idle power tubes draw with the present
// settings: R B+ (2/3) (1 - s/B+)^(3/2) = 2 |D| I(s), where the idle current
// I rises with s through the screen and plate nodes. The balance falls as s
// rises, so bisection finds it. At the default settings this is the design's
// 0.70965 B+.
float VaneVevozIdu::settledReservoir() const
{
    const float bPlus = m_aSupply.fBPlus;
    auto balance = [&](float share) {
        const float reservoir = share * bPlus;
        const float volts = plateVoltage(m_vNodeWeights.lane(0) * reservoir);
        const float screen = design::kScreenWeight * reservoir;
        const float index = (m_aModel.fBias + design::kScreenFactor * screen) * design::kGridScale / volts +
                            data::kPowerIndexOffset;
        const float current = std::max(CurveLookup::read(m_aPower.pCurve, index), 0.0f) * volts;
        const float gap = 1.0f - share;
        return m_aSupply.fCharge * bPlus * (2.0f / 3.0f) * gap * std::sqrt(gap) + 2.0f * m_aSupply.fDischarge * current;
    };
    float lo = 0.0f;
    float hi = 1.0f;
    for (int i = 0; i < 32; ++i) {
        const float mid = 0.5f * (lo + hi);
        (balance(mid) > 0.0f ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi) * bPlus;
}

VaneVevozIdu::tLoopStates VaneVevozIdu::loopStates() const
{
    tLoopStates s;
    s.stages = m_aStages;
    s.mains = m_aSupply;
    s.eqLow = m_vEqLow;
    s.nodes = m_vNodes;
    s.powerCoupling = m_vPowerCoupling;
    s.gridState = m_vGridState;
    for (int v = 0; v < 5; ++v) {
        s.ramp[v] = m_aRamp.current(v);
        s.rampStep[v] = m_aRamp.step(v);
    }
    s.firstCoupling = m_fFirstCoupling;
    s.transformer[0] = m_fTransformer[0];
    s.transformer[1] = m_fTransformer[1];
    return s;
}

void VaneVevozIdu::keepLoopStates(const tLoopStates& s)
{
    m_aStages = s.stages;
    m_aSupply = s.mains;
    m_vEqLow = s.eqLow;
    m_vNodes = s.nodes;
    m_vPowerCoupling = s.powerCoupling;
    m_vGridState = s.gridState;
    for (int v = 0; v < 5; ++v)
        m_aRamp.setCurrentVector(v, s.ramp[v]);
    m_fFirstCoupling = s.firstCoupling;
    m_fTransformer[0] = s.transformer[0];
    m_fTransformer[1] = s.transformer[1];
}

// The mains' parabola for the frame's four sub-steps at once.
void VaneVevozIdu::beginFrame(tLoopStates& s, const float* /*u*/, Vec4 /*noiseSigns*/) const
{
    s.mains.nextFrameMains().store(s.frameMains);
}

template <bool Ramping>
float VaneVevozIdu::subStep(tLoopStates& s, std::bool_constant<Ramping>, float u, float noise, int row) const
{
    if constexpr (Ramping) {
        for (int v = 0; v < 5; ++v)
            s.ramp[v] += s.rampStep[v];
    }

    // The stages' outputs of the previous step, with their noise.
    const Vec4 out = s.stages.vPlate + m_vNoise * Vec4(noise);
    alignas(16) float o[4];
    out.store(o);

    // Equaliser: the first stage's coupled output into the normal and bright
    // paths, mixed at the second grid.
    const float first = OnePole::highPass(s.firstCoupling, o[0], m_fFirstCouplingCorner);
    const Vec4 x(first);
    const Vec4 low = OnePole::lowPass(s.eqLow, x, s.ramp[eCorners]);
    const Vec4 paths =
        (s.ramp[eLowWeights] * low + s.ramp[eHighWeights] * (x - low)) * s.ramp[eGains] * s.ramp[eMix];

    // The four stages on the common supply.
    const float supply = std::max(Vec4::splat<2>(s.nodes).first(), design::kStageSupplyFloor);
    s.stages.run(Vec4(u, paths.sum(), o[1], o[1]), Vec4(supply), exactReciprocal(Vec4(supply)));

    // Splitter into the push-pull grids; a drive above its grid state charges
    // it quickly, the state leaks away slowly, and the grids see the rest.
    const Vec4 drive = OnePole::highPass(s.powerCoupling, Vec4(o[2], o[3], 0.0f, 0.0f), m_vPowerCorner) *
                       Vec4(design::kDriveFactor);
    const Vec4 charging = _mm_cmpgt_ps(drive.get(), s.gridState.get());
    const Vec4 towards = _mm_and_ps(charging.get(), drive.get());
    const Vec4 rate = _mm_or_ps(_mm_and_ps(charging.get(), Vec4(m_fGridCharge).get()),
                                _mm_andnot_ps(charging.get(), Vec4(m_fGridDischarge).get()));
    OnePole::lowPass(s.gridState, towards, rate);
    // A tube in cut-off draws nothing (the curve's straight continuation
    // below its first entry would turn negative).
    const float plateVolts = plateVoltage(s.nodes.first());
    alignas(16) float current[4];
    Vec4::max(m_aPower.currents(drive - s.gridState, Vec4::splat<1>(s.nodes).first(), plateVolts,
                                exactReciprocal(Vec4(plateVolts)).first()),
              Vec4::zero())
        .store(current);

    // The output transformer: the difference of two followers of the
    // difference current.
    OnePole::lowPass(s.transformer[0], current[0] - current[1], m_fTransformerCorner[0]);
    OnePole::lowPass(s.transformer[1], s.transformer[0], m_fTransformerCorner[1]);

    // Supply: the reservoir, then its nodes (power plates, screens) and the
    // stage supply that follows the power node.
    s.mains.stepReservoir(current[0] + current[1], s.frameMains[row]);
    const Vec4 sources = Vec4(s.mains.fReservoir, s.mains.fReservoir, s.nodes.first(), 0.0f);
    OnePole::lowPass(s.nodes, m_vNodeWeights * sources, m_vNodeCorners);
    return s.transformer[0] - s.transformer[1];
}

void VaneVevozIdu::processBuffer(const float* const* in, float** out, int frames)
{
    Base::processBuffer(in, out, frames);
    for (int i = 0; i < frames; ++i) {
        const float y = m_aLoad.run(out[0][i]) * m_fOutputCoupling;
        out[0][i] = y;
        out[1][i] = y;
    }
}

template void TubeKernel<VaneVevozIdu, 5>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
