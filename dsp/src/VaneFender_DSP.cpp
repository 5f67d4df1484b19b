#include "dsp/src/VaneFender_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

// Curves: both triodes on 8, the splitter's two sides on 9 and 10; the power
// stage on 7.
constexpr int c_fenderCurves[4] = {8, 8, 9, 10};
constexpr int c_fenderPowerCurve = 7;
constexpr float c_fenderScale[4] = {5721.6f, 14387.2f, 3297.92f, 3919.5903f};
constexpr float c_fenderOffset[4] = {194.048f, 214.528f, 136.704f, 111.104f};
constexpr float c_fenderCouplingNote[4] = {-20.0f, 14.0f, 35.0f, 37.0f};
constexpr float c_fenderPlateNote[4] = {133.0f, 136.0f, 126.0f, 128.0f};
constexpr float c_fenderCathodeNote = -9.0f;
constexpr float c_fenderGridScale = 7050.8286f;
constexpr float c_fenderDrive = 0.0794f;
constexpr float c_fenderVariacSpan = 970.0f;
constexpr float c_fenderCouplingFactor = 0.001f;
constexpr float c_fenderFeedback = -0.0098f;
// The feedback tap follows the load with a fixed coefficient at every rate:
// f(95) x 0.000284943 = 0.56291.
constexpr float c_fenderTapFactor = 0.000284943f;
// The vibrato: intensity up to 0.88, so the gain never falls below 0.12; the
// lamp is on above 0.8 of the cycle.
constexpr float c_fenderMaxIntensity = 0.88f;
constexpr float c_fenderLampOn = 0.8f;

// Fixed corners, by note.
enum eFenderCorner { eFbLow, eFbBand, eTone, eTreble, eBright, ePower, eCornerCount };
constexpr float c_fenderCornerNote[eCornerCount] = {37.0f, 124.0f, 14.0f, 91.0f, 117.0f, 14.0f};

// Resume: the operating point, as fractions of B+.
constexpr float c_fenderIdleReservoir = 0.8946f;
constexpr float c_fenderIdleFilter = 0.8994f;
constexpr float c_fenderIdleN2 = 0.8723f;
constexpr float c_fenderIdleN3 = 0.7982f;
constexpr float c_fenderIdlePlate[4] = {0.5429f, 0.543f, 0.4875f, 0.463f};

float fenderPolynomial(float v, float a4, float a3, float a2, float a1, float a0)
{
    return (((a4 * v + a3) * v + a2) * v + a1) * v + a0;
}

} // namespace

void VaneFender::initModel()
{
    m_aReverb.init();
    m_aReverb.setParamReverb(1.0f);
    m_aReverb.setParamHighDamping(0.5f);
    m_aReverb.setParamLowDamping(0.5f);
    m_aReverb.setParamBass(0.5f);
    m_aReverb.setParamReverb(0.0f);
    m_bReverbActive = false;
    m_iRow = 3;
    std::fill(std::begin(m_fSend), std::end(m_fSend), 0.0f);
    m_aSend.clear();
    m_aReturn.clear();

    for (int l = 0; l < 4; ++l)
        m_aStages.pCurve[l] = tubeCurve(c_fenderCurves[l]);
    m_aStages.vScale = Vec4::load(c_fenderScale);
    m_aStages.vOffset = Vec4::load(c_fenderOffset);
    m_aStages.vCathodeFactor = Vec4(0.03f, 0.0164f, 0.0f, 0.0f);
    m_aStages.vCoupling = m_aStages.vPlate = m_aStages.vCathode = Vec4::zero();
    m_aStages.vInputCorner = m_aStages.vPlateCorner = m_aStages.vCathodeCorner = Vec4::zero();
    m_aPower.pCurve = tubeCurve(c_fenderPowerCurve);
    m_aPower.fScreenShare = 0.14f;
    m_aPower.fGridScale = c_fenderGridScale;
    m_aPower.fGridBias = -59.7f * c_fenderGridScale;
    m_aPower.fIndexOffset = 63.232f;
    m_vNoise = Vec4(9e-6f, 1.9e-5f, 0.0f, 0.0f);
    m_vPowerCoupling = Vec4::zero();
    m_fPowerCorner = 0.0f;
    m_aRamp.setTargetOnly(eFeedbackLane, c_fenderFeedback);
    m_aRamp.requestStart();

    // Chain: V -> N2 (0.97) -> N3 (0.916); N1 is the vibrato's own node.
    m_aSupply.vNodeWeights = Vec4(0.97f, 0.916f, 0.0f, 0.0f);
    m_vSupply = m_vReciprocal = Vec4::zero();
    m_fPowerReciprocal = 0.0f;
    m_fTap = 0.0f;
    m_vFirstRank = m_vFirstRankCorner = m_vSecondRank = m_vSecondRankCorner = m_vToneOut = Vec4::zero();
    std::fill(std::begin(m_fCorner), std::end(m_fCorner), 0.0f);
    m_aVibrato = tVibrato();
    m_aModel = tModel();

    // The component's defaults: every knob at half, bright, reverb and
    // vibrato off, a 60 Hz supply.
    for (int k = eVolume; k <= eVibOn; ++k)
        presetKnob(k, 0.5f);
    for (int k : {eBright, eReverbOn, eVibOn})
        presetKnob(k, 0.0f);
    presetKnob(eHz, 1.0f);
}

void VaneFender::applyFixedCorners()
{
    alignas(16) float coupling[4];
    alignas(16) float plate[4];
    for (int l = 0; l < 4; ++l) {
        coupling[l] = fixedCorner(c_fenderCouplingNote[l]);
        plate[l] = fixedCorner(c_fenderPlateNote[l]);
    }
    m_aStages.vInputCorner = Vec4::load(coupling);
    m_aStages.vPlateCorner = Vec4::load(plate);
    const float cathode = fixedCorner(c_fenderCathodeNote);
    m_aStages.vCathodeCorner = Vec4(cathode, cathode, 1.0f, 1.0f);
    for (int c = 0; c < eCornerCount; ++c)
        m_fCorner[c] = fixedCorner(c_fenderCornerNote[c]);
    m_fPowerCorner = m_fCorner[ePower];
    m_aModel.fLampOffCorner = fixedCorner(4.0f);
    m_aModel.fLampOnCorner = fixedCorner(22.0f);
    m_aModel.fFeedbackTapCorner = OnePole::coeffFromNote(95.0f, c_fenderTapFactor);
    applyReverbRates();
}

// The reverb runs at the input rate; it is re-rated only when rate or period
// really change, and gets its fixed voicing again afterwards.
void VaneFender::applyReverbRates()
{
    if (m_aReverb.m_fSampleRate == m_aRates.fSampleRate && m_aReverb.m_iControlPeriod == m_aRates.iControlPeriod)
        return;
    m_aReverb.m_fSampleRate = m_aRates.fSampleRate;
    m_aReverb.m_iControlPeriod = m_aRates.iControlPeriod;
    m_aReverb.updateRateDependantValues();
    m_aReverb.setParamHighDamping(0.5f);
    m_aReverb.setParamLowDamping(0.5f);
    m_aReverb.setParamBass(0.5f);
}

void VaneFender::applyGridBias()
{
    m_aPower.fGridBias = (m_aModel.fBiasFactor * m_aSupply.fBPlus * -0.099f - 9.7f) * c_fenderGridScale;
}

void VaneFender::applySagRate()
{
    m_aSupply.fCharge = 1000.0f * m_aRates.fPeriod * tubeGain(0.5f * m_aModel.fResponse - 41.0f + m_aModel.fSagOffset);
}

// Active exactly with the switch on and a level above 0; becoming active
// empties the springs, becoming inactive suspends them (their storage kept).
void VaneFender::applyReverbActivity()
{
    const bool active = knob(eReverbOn) >= 0.5f && knob(eReverbLevel) > 0.0f;
    if (active == m_bReverbActive)
        return;
    m_bReverbActive = active;
    if (active)
        m_aReverb.resume();
    else
        m_aReverb.suspend();
}

// Runs exactly with the switch on and an intensity above 0; each start
// begins with the lamp off and full gain.
void VaneFender::applyVibratoRunning()
{
    const bool running = knob(eVibOn) >= 0.5f && m_aVibrato.fIntensity > 0.0f;
    if (running && !m_aVibrato.bRunning) {
        m_aVibrato.fPhase = 0.0f;
        m_aVibrato.fTarget = 1.0f;
        m_aVibrato.fNode = 1.0f;
    }
    m_aVibrato.bRunning = running;
}

void VaneFender::applyKnobs(uint32_t mask)
{
    bool smoothed = false;
    if (isChanged(mask, eVolume) || isChanged(mask, eBright)) {
        const float v = knob(eVolume);
        // The floor is the table's own gain(-20), so volume 0 is exactly 0;
        // 1.1111112 makes it 1 at v = 1.
        m_aRamp.setTargetOnly(eVolumeLane, (tubeGain(20.0f * v - 20.0f) - tubeGain(-20.0f)) * 1.1111112f);
        const float note = fenderPolynomial(v, 497.9f, -946.9f, 674.5f, -260.54f, 167.7f);
        m_aModel.fVolumeCorner = fixedCorner(note);
        m_aModel.fBrightPolynomial = fenderPolynomial(v, 106.84f, -280.18f, 248.81f, -93.14f, 17.67f);
        m_aModel.fBrightAmount = knob(eBright) >= 0.5f ? 0.5f : 0.0f;
        m_aRamp.setTargetOnly(eBrightLane, m_aModel.fBrightAmount * m_aModel.fBrightPolynomial);
        smoothed = true;
    }
    if (isChanged(mask, eBass)) {
        const float b = tubeGain(22.0f * knob(eBass) - 22.0f) - 0.0794f;
        m_aRamp.setTargetOnly(eBassLane, 0.61082655f * b);
        m_aModel.fBassCorner = m_aRates.cornerHz(tubeFreq(38.0f) / (1.0863f * b + 0.0001f));
        smoothed = true;
    }
    if (isChanged(mask, eMid)) {
        m_aRamp.setTargetOnly(eMiddleLane, (tubeGain(35.0f * knob(eMid) - 35.0f) - tubeGain(-35.0f)) * 0.0989f);
        smoothed = true;
    }
    if (isChanged(mask, eTreble)) {
        m_aRamp.setTargetOnly(eTrebleLane, (tubeGain(12.0f * knob(eTreble) - 12.0f) - 0.233f) * 0.7009f);
        smoothed = true;
    }
    if (isChanged(mask, eHz))
        applyMains(knob(eHz));
    if (isChanged(mask, eVariac) || isChanged(mask, eBias)) {
        m_aSupply.fBPlus = variacVoltage(knob(eVariac), c_fenderVariacSpan, 1.0f);
        m_aModel.fBiasFactor = 1.5f - knob(eBias);
        applyGridBias();
    }
    if (isChanged(mask, eSag)) {
        m_aModel.fSagOffset = -40.0f * (knob(eSag) - 0.5f) + 15.0f;
        applySagRate();
    }
    if (isChanged(mask, eResponse)) {
        const float r = 48.0f * knob(eResponse) - 24.0f;
        m_aModel.fResponse = r;
        m_aSupply.fDischarge = -476.4f * tubeGain(0.5f * r - 41.0f) * m_aRates.fPeriod;
        applySagRate();
        m_aModel.fSupplyCorner[0] = fixedCorner(r - 1.0f);
        m_aModel.fSupplyCorner[1] = fixedCorner(r - 2.0f);
        m_aModel.fSupplyCorner[2] = fixedCorner(r - 29.0f);
        m_aSupply.fChokeCorner = m_aModel.fSupplyCorner[0];
        m_aSupply.vNodeCorners = Vec4(m_aModel.fSupplyCorner[1], m_aModel.fSupplyCorner[2], 0.0f, 0.0f);
    }
    if (isChanged(mask, eReverbLevel))
        m_aReverb.setParamReverb(std::sqrt(std::max(knob(eReverbLevel), 0.0f)));
    if (isChanged(mask, eReverbTime))
        m_aReverb.setParamReverbTime(knob(eReverbTime));
    if (isChanged(mask, eReverbSize))
        m_aReverb.setParamSpringLength(knob(eReverbSize));
    if (isChanged(mask, eReverbLevel) || isChanged(mask, eReverbOn))
        applyReverbActivity();
    if (isChanged(mask, eVibOn))
        m_aModel.fVibratoChannelCorner = fixedCorner(knob(eVibOn) >= 0.5f ? 55.0f : -20.0f);
    if (isChanged(mask, eVibIntens))
        m_aVibrato.fIntensity = c_fenderMaxIntensity * std::clamp(knob(eVibIntens), 0.0f, 1.0f);
    if (isChanged(mask, eVibSpeed)) {
        m_aVibrato.fRate = tubeFreq(20.0f * knob(eVibSpeed) - 13.0f);
        m_aVibrato.fIncrement = m_aVibrato.fRate * m_aRates.fPeriod;
    }
    if (isChanged(mask, eVibOn) || isChanged(mask, eVibIntens))
        applyVibratoRunning();
    setFilterCorners();
    // The vibrato and the reverb are not smoothed by the ticks.
    if (smoothed)
        m_aRamp.requestStart();
}

void VaneFender::setFilterCorners()
{
    const tModel& m = m_aModel;
    m_vFirstRankCorner = Vec4(m_fCorner[eFbLow], m.fVibratoChannelCorner, m_fCorner[eTone], m_fCorner[eTreble]);
    m_vSecondRankCorner = Vec4(m_fCorner[eBright], m.fVolumeCorner, m_fCorner[eFbBand], m.fBassCorner);
}

void VaneFender::applySpeakerLoad()
{
    m_fOutputCoupling = c_fenderCouplingFactor * applySpeakerSections();
}

void VaneFender::applyResume()
{
    m_aReverb.resume();
    const float bPlus = m_aSupply.fBPlus;
    const Vec4 scale(bPlus);
    m_aSupply.fReservoir = c_fenderIdleReservoir * bPlus;
    m_aSupply.fFilter = c_fenderIdleFilter * bPlus;
    m_aSupply.fChoke = 1.0f;
    m_aSupply.vNodes = Vec4(c_fenderIdleN2, c_fenderIdleN3, 0.0f, 0.0f) * scale;
    m_vSupply = Vec4(c_fenderIdleN3, c_fenderIdleN3, c_fenderIdleN2, c_fenderIdleN2) * scale;
    m_vReciprocal = Vec4(1.0f) / m_vSupply;
    m_fPowerReciprocal = 1.0f / m_aSupply.fReservoir;
    m_aStages.vPlate = Vec4::load(c_fenderIdlePlate) * scale;
    m_aStages.vCathode = Vec4(0.0077f, 0.0042f, 0.0f, 0.0f) * scale;
    m_aStages.vCoupling = Vec4::zero();
    settleStages();
    alignas(16) float plate[4];
    m_aStages.vPlate.store(plate);
    m_vPowerCoupling = Vec4(plate[2], plate[3], 0.0f, 0.0f);
    // The couplings from the plates rest at the plates.
    m_fTap = 0.0f;
    m_vFirstRank = Vec4(0.0f, plate[1], plate[0], plate[0]);
    m_vSecondRank = m_vToneOut = Vec4::zero();
    m_iRow = 3;
    std::fill(std::begin(m_fSend), std::end(m_fSend), 0.0f);
    m_aSend.clear();
    m_aReturn.clear();
    m_aVibrato.fTarget = 1.0f;
    m_aVibrato.fNode = 1.0f;
}

// The four stages at rest with no signal: each plate where its curve puts it
// for a grid at 0 less its cathode state, each cathode state at its
// equilibrium k (supply - plate); found by a damped fixed-point iteration
// from the tabulated fractions of B+, so that nothing moves after a resume.
void VaneFender::settleStages()
{
    TubeStages& st = m_aStages;
    for (int i = 0; i < 48; ++i) {
        const Vec4 plate = CurveLookup::read(st.pCurve, (Vec4::zero() - st.vCathode) * m_vReciprocal * st.vScale + st.vOffset) * m_vSupply;
        st.vPlate = plate;
        st.vCathode += Vec4(0.5f) * (st.vCathodeFactor * (m_vSupply - plate) - st.vCathode);
    }
}

void VaneFender::suspend()
{
    m_aReverb.suspend();
    EffectBase::suspend();
}

void VaneFender::onControlRate()
{
    TubeKernel::onControlRate();
    if (m_bReverbActive)
        m_aReverb.onControlRate();
}

// One LFO step: moves the lamp and returns p times the gain node as the
// previous supply step left it.
float VaneFender::vibratoStep(float p)
{
    tVibrato& v = m_aVibrato;
    v.fPhase += v.fIncrement;
    if (v.fPhase > 1.0f)
        v.fPhase -= 1.0f;
    const bool lamp = v.fPhase > c_fenderLampOn;
    v.fTarget = lamp ? 1.0f - v.fIntensity : 1.0f;
    v.fCorner = lamp ? m_aModel.fLampOnCorner : m_aModel.fLampOffCorner;
    return p * v.fNode;
}

// The step's longest chain is its feedback loop: the tap on the speaker load
// through the feedback band into the splitter halves, the power stage and the
// load again. It is written as few operations as its linear parts allow: the
// tap's high-passed value enters the splitter halves' grid index as one
// product and sum, their curves enter the power grid index likewise, and the
// load's output enters the tap through the sum of its section gains. The
// states themselves are updated in their own form, off the chain; the input
// and second triodes (lanes 0 and 1) compute as before.
float VaneFender::subStep(float x, float noise, int /*row*/)
{
    m_aRamp.advance();
    const Vec4 a = m_aRamp.current(0);
    const Vec4 b = m_aRamp.current(1);
    const Vec4 plates = m_aStages.vPlate;

    // Feedback from the tap on the speaker load. The splitter's input is
    // linear in the tap's high-passed value h (the band low-pass follows h by
    // its corner): splitter = rest - h x weight.
    const Vec4 firstIn = _mm_move_ss(Vec4::shuffle<0, 1, 0, 0>(plates), _mm_set_ss(m_fTap)); // tap p1 p0 p0
    const Vec4 first = OnePole::highPass(m_vFirstRank, firstIn, m_vFirstRankCorner);
    const float hFeedback = first.first();
    const float band = m_vSecondRank.lane(2);
    const float bandCorner = m_fCorner[eFbBand];

    // Tone stack from the first triode's plate: the tone band (above 18.4 Hz)
    // with the middle weight, its part above 1568 Hz with the treble weight,
    // its bass low-pass with the bass weight. Bright lift of the previous
    // tone output above 7040 Hz; the volume's low-pass on the previous bright
    // output.
    const Vec4 toneOut = m_vToneOut;
    const Vec4 secondIn = _mm_shuffle_ps(toneOut, first, _MM_SHUFFLE(2, 0, 1, 0)); // tone, bright, h, band
    const Vec4 brightHigh = secondIn - m_vSecondRank;
    OnePole::lowPass(m_vSecondRank, secondIn, m_vSecondRankCorner);
    const Vec4 firstWeighted = a * first;         // lanes 2, 3: middle and treble terms
    const Vec4 secondWeighted = b * m_vSecondRank; // lanes 1, 3: volume and bass terms
    const float tone = firstWeighted.lane(2) + firstWeighted.lane(3) + secondWeighted.lane(3);
    const float bright = toneOut.first() + a.lane(1) * brightHigh.first();
    m_vToneOut = Vec4(_mm_unpacklo_ps(_mm_set_ss(tone), _mm_set_ss(bright)));

    // Between the second triode and the splitter: coupling, reverb, vibrato.
    float signal = first.lane(1);
    if (m_bReverbActive) {
        m_fSend[m_iRow] = signal;
        signal += m_aReturn.at(m_iRow);
    }
    if (m_aVibrato.bRunning)
        signal = vibratoStep(signal);
    m_iRow = (m_iRow + 3) & 3;
    const float b0 = b.first();
    const float splitterRest = signal - b0 * (band - band * bandCorner);
    const tSplitterStep step{.others = Vec4(x, secondWeighted.lane(1), splitterRest, splitterRest) +
                                       m_vNoise * Vec4(noise),
                             .weights = Vec4(0.0f, 0.0f, -(b0 * bandCorner), -(b0 * bandCorner)),
                             .x = Vec4(hFeedback),
                             .supply = m_vSupply,
                             .reciprocal = m_vReciprocal,
                             .powerReciprocal = m_fPowerReciprocal,
                             .drive = c_fenderDrive};
    const float load = splitterIntoLoad(step, m_aStages, m_vPowerCoupling, m_fPowerCorner, m_aPower, m_aLoad,
                                        m_aSupply, m_fTap, m_aModel.fFeedbackTapCorner);
    OnePole::lowPass(m_aVibrato.fNode, m_aVibrato.fTarget, m_aVibrato.fCorner);
    const float n2 = m_aSupply.node(0);
    const float n3 = m_aSupply.node(1);
    m_vSupply = Vec4(n3, n3, n2, n2);
    m_vReciprocal = exactReciprocal(m_vSupply);
    m_fPowerReciprocal = exactReciprocal(Vec4(m_aSupply.fReservoir)).first();
    return load * m_fOutputCoupling;
}

// The reverb's frame: the four sends decimated to one, the reverb's sample
// becomes the newest return, heard from the next frame on. The output is the
// decimated value as it stands.
float VaneFender::finishFrame(float decimated)
{
    if (!m_bReverbActive)
        return decimated;
    const float send = m_aSend.push(Vec4::load(m_fSend));
    float wet = 0.0f;
    float unused = 0.0f;
    m_aReverb.processSample(send, 0.0f, wet, unused);
    m_aReturn.push(wet);
    return decimated;
}

template void TubeKernel<VaneFender>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
