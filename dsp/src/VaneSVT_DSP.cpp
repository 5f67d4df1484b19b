#include "dsp/src/VaneSVT_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// Stages 1..3 (lanes 0..2); lane 3 is the output lane, which has no shaper.
constexpr int kSvtCurves[4] = {24, 25, 26, 26};
alignas(16) constexpr float kSvtIndexScale[4] = {29.638193f, 28.308643f, 30.416f, 0.0f};
alignas(16) constexpr float kSvtIndexBias[4] = {205.824f, 147.968f, 237.056f, 0.0f};
alignas(16) constexpr float kSvtNoiseAmount[4] = {5e-5f, 2.8e-5f, 0.0f, 0.0f};
alignas(16) constexpr float kSvtAmplitude[4] = {310.0f, 310.0f, 320.0f, 0.0f};
alignas(16) constexpr float kSvtFeedbackGain[4] = {0.015f, 0.00987395f, 0.01039823f, 0.0f};
// Couplings 2.575 Hz (note -20) for the stages, 2.891 Hz (note -18) for the
// output lane; output smoothing 8372 Hz (note 120) and 9956 Hz (note 123);
// stage-1 feedback 4.861 Hz (note -9); DC blocker 1.445 Hz (note -30).
constexpr float kSvtStageCouplingNote = -20.0f;
constexpr float kSvtOutputCouplingNote = -18.0f;
constexpr float kSvtStage1OutputNote = 120.0f;
constexpr float kSvtStage3OutputNote = 123.0f;
constexpr float kSvtFeedbackNote = -9.0f;
constexpr float kSvtDcNote = -30.0f;
// Link corners: bright 370 Hz (66), tone mix A 261.6 Hz (60) and B 8.18 Hz
// (0), ultra hi 3322 Hz (104), ultra lo q 2217 Hz (97), drive boost 523 Hz (72).
enum eSvtLink { eSvtBright, eSvtToneA, eSvtToneB, eSvtUltraHi, eSvtUltraLoQ, eSvtBoost };
constexpr float kSvtLinkNote[6] = {66.0f, 60.0f, 0.0f, 104.0f, 97.0f, 72.0f};
constexpr float kSvtToneMix = -0.44668f;
constexpr float kSvtUltraLoCornerHz = 233.082f;

// Ramp lanes: G0..G3 (stage inputs, output gain), g0..g3 (link amounts).
enum eSvtLane { eSvtG0, eSvtG1, eSvtG2, eSvtG3, eSvtDriveBoost, eSvtUltraLoAmount, eSvtUltraHiAmount, eSvtBrightAmount };
constexpr float kSvtInputGain = 0.735f;
constexpr float kSvtBrightFactor = 0.7943f;

// The graphic bands 40 Hz .. 10 kHz: centre note, range (dB), width slope
// and width base (semitones).
struct tSvtBand {
    float note, range, slope, base;
};
constexpr tSvtBand kSvtBands[VaneSVT::c_iBands] = {
    {28.0f, 11.3f, 14.860272f, 28.400002f},  {42.0f, 10.6f, 15.564554f, 9.0f},
    {53.0f, 10.7f, 40.659996f, 28.0f},       {63.0f, 10.7f, 31.961044f, 17.199997f},
    {71.0f, 10.6f, 35.197437f, 19.5f},       {84.0f, 10.3f, 33.541016f, 16.100006f},
    {97.0f, 10.8f, 23.240507f, 15.399994f},  {109.0f, 11.4f, 18.47089f, 14.199997f},
    {127.0f, 12.4f, 14.696295f, 26.799995f},
};
constexpr int kSvtFirstBandSection = 3;

// Treble bypass: the lift of (T + 1) / T starts at note 120.
constexpr double kSvtBypassCorner = 8372.018;
// Shelf transitions at 156 Hz and 554 Hz.
constexpr double kSvtShelfLow = 156.0;
constexpr double kSvtShelfHigh = 554.0;

// The settled state on silence, loaded by resume.
alignas(16) constexpr float kSvtIdleCoupling[4] = {0.0f, 194.217f, 0.0515846f, 158.445f};
alignas(16) constexpr float kSvtIdleOutput[4] = {194.383f, 133.891f, 158.592f, 0.0f};
alignas(16) constexpr float kSvtIdleFeedback[4] = {115.573f, 176.109f, 161.408f, 0.0f};

bool svtSwitch(float value)
{
    return value >= 0.5f;
}

} // namespace

VaneSVT::tSection VaneSVT::designSection(double k, std::complex<double> z1, std::complex<double> z2,
                                         std::complex<double> p1, std::complex<double> p2)
{
    auto map = [k](std::complex<double> s) { return (k + s) / (k - s); };
    const std::complex<double> w1 = map(z1), w2 = map(z2), q1 = map(p1), q2 = map(p2);
    tSection section;
    section.a = static_cast<float>(-(w1 + w2).real());
    section.d = static_cast<float>((w1 * w2).real());
    section.b = static_cast<float>((q1 + q2).real());
    section.c = static_cast<float>(-(q1 * q2).real());
    section.gain = ((k - z1) * (k - z2) / ((k - p1) * (k - p2))).real();
    return section;
}

VaneSVT::tSection VaneSVT::designPeak(float decibels, float note, float width, float sampleRate)
{
    constexpr float twoPi = 6.2831855f;
    const double g = tubeGain(decibels);
    const double low = twoPi * tubeFreq(note - 0.5f * width);
    const double high = twoPi * tubeFreq(note + 0.5f * width);
    const double centreSquared = low * high;
    const double r = (high - low) * 0.5 / std::sqrt(g);
    const std::complex<double> j(0.0, 1.0);
    const std::complex<double> poleIm = j * std::sqrt(std::complex<double>(centreSquared - r * r, 0.0));
    const std::complex<double> zeroIm = j * std::sqrt(std::complex<double>(centreSquared - g * r * g * r, 0.0));
    return designSection(2.0 * sampleRate, -g * r + zeroIm, -g * r - zeroIm, -r + poleIm, -r - poleIm);
}

void VaneSVT::initModel()
{
    for (int l = 0; l < 4; ++l)
        m_pCurve[l] = tubeCurve(kSvtCurves[l]);
    m_vCoupling = m_vOutput = m_vFeedback = Vec4::zero();
    m_vCouplingCorner = m_vOutputCorner = m_vFeedbackCorner = Vec4::zero();
    m_fDcBlocker = m_fDcCorner = 0.0f;
    m_vLinkFilter = m_vLinkFilterCorner = m_vLinkShelf = m_vLinkShelfCorner = m_vLink = Vec4::zero();
    m_fUltraHi = m_fUltraHiLink = 0.0f;
    for (float& c : m_fLinkCorner)
        c = 0.0f;
    m_vHigh = m_vFeedbackIndex = Vec4::zero();
    m_vOutputStep = m_vFeedbackScale = m_vFeedbackStep = m_vFeedbackDrop = Vec4::zero();
    m_fStage2OutputCorner = 0.0f;
    m_fStage2FeedbackCorner = m_fUltraLoCorner = 1.0f;
    for (ParamRamp<3>& r : m_aCoefficients)
        r.clear();
    for (tSection& s : m_aBandCopy)
        s = tSection();
    for (int v = 0; v < 3; ++v)
        m_vS1[v] = m_vS2[v] = Vec4::zero();
    m_vPipeline = Vec4::zero();
    m_iActiveVectors = 1;
    m_aModel = tModel();
    m_aRamp.setTargetOnly(eSvtG0, kSvtInputGain);
    m_aRamp.setCurrentLane(eSvtG0, kSvtInputGain);
    for (int k = 0; k <= eGraphicVolume; ++k)
        presetKnob(k, 0.5f);
    for (int k : {eUltraLo, eBright, eUltraHi, eGraphicOn})
        presetKnob(k, 0.0f);
}

void VaneSVT::applyFixedCorners()
{
    const float coupling = fixedCorner(kSvtStageCouplingNote);
    m_vCouplingCorner = Vec4(coupling, coupling, coupling, fixedCorner(kSvtOutputCouplingNote));
    m_fDcCorner = fixedCorner(kSvtDcNote);
    for (int i = 0; i < 6; ++i)
        m_fLinkCorner[i] = fixedCorner(kSvtLinkNote[i]);
    for (ParamRamp<3>& r : m_aCoefficients)
        r.setDuration(0.02, m_aRates.fSampleRate, m_aRates.iControlPeriod);
}

void VaneSVT::applyKnobs(uint32_t mask)
{
    tModel& m = m_aModel;
    const bool bright = svtSwitch(knob(eBright));
    const bool ultraLo = svtSwitch(knob(eUltraLo));
    if (isChanged(mask, eVolume))
        m.fVolume = (tubeGain(31.35f * knob(eVolume) - 31.35f) - 0.027070733f) * 0.3104028f;
    if (isChanged(mask, eGain))
        m.fGainBase = (tubeGain(28.04f * knob(eGain) - 28.04f) - 0.0396278f) * 0.5855022f;
    if (isChanged(mask, eDrive)) {
        const float x = knob(eDrive);
        m_fStage2OutputCorner = m_aRates.cornerHz(tubeFreq(135.0f - 26.0f * x));
        m.fDrive = tubeGain(2.5f * x - 19.5f);
        m.fDriveComp = (1.0f - 0.469f * x * x * x) * 0.0354813f;
        m_aRamp.setTargetOnly(eSvtDriveBoost, tubeGain(18.45f * x - 3.0999985f));
    }
    if (isChanged(mask, eUltraLo)) {
        m.fSigma = ultraLo ? -1.2589f : -1.13501f;
        m_fUltraLoCorner = ultraLo ? m_aRates.cornerHz(kSvtUltraLoCornerHz) : 1.0f;
        m_aRamp.setTargetOnly(eSvtUltraLoAmount, ultraLo ? 2.1134889f : 0.0f);
    }
    if (isChanged(mask, eBright)) {
        m_fStage2FeedbackCorner = bright ? fixedCorner(kSvtFeedbackNote) : 1.0f;
        m_aRamp.setTargetOnly(eSvtBrightAmount, bright ? kSvtBrightFactor : 0.0f);
    }
    if (isChanged(mask, eUltraHi))
        m_aRamp.setTargetOnly(eSvtUltraHiAmount, svtSwitch(knob(eUltraHi)) ? 1.54881f : 0.0f);
    m_aRamp.setTargetOnly(eSvtG1, bright ? kSvtBrightFactor * m.fGainBase : m.fGainBase);
    m_aRamp.setTargetOnly(eSvtG2, m.fSigma * m.fDrive);
    m_vOutputCorner = Vec4(fixedCorner(kSvtStage1OutputNote), m_fStage2OutputCorner,
                           fixedCorner(kSvtStage3OutputNote), 0.0f);
    m_vFeedbackCorner = Vec4(fixedCorner(kSvtFeedbackNote), m_fStage2FeedbackCorner, 1.0f, 0.0f);
    setStepFactors();

    if (isChanged(mask, eBass))
        m.fBass = tubeGain(30.0f * knob(eBass) - 15.0f);
    if (isChanged(mask, eTreble)) {
        m.fTreble = tubeGain(38.0f * knob(eTreble) - 19.0f);
        setBypassFilter();
    }
    if (isChanged(mask, eBass) || isChanged(mask, eTreble))
        setShelfFilter();
    if (isChanged(mask, eMid)) {
        const float y = 2.0f * knob(eMid) - 1.0f;
        m.fMidDecibels = 13.35f * y - 2.65f * y * y;
        m.fMidWidth = 30.0f + 26.26506f * (1.0f - std::fabs(y));
    }
    if (isChanged(mask, eMidFreq))
        m.fMidNote = 48.0f * knob(eMidFreq) + 55.35f;
    if (isChanged(mask, eMid) || isChanged(mask, eMidFreq))
        setMidFilter();
    if (isChanged(mask, eGraphicVolume)) {
        const float x = knob(eGraphicVolume);
        m.fEqVolume = tubeGain(x * (22.0f - 4.0f * x) - 10.0f);
    }
    if (isChanged(mask, eGraphicOn))
        applyGraphicSwitch(svtSwitch(knob(eGraphicOn)));
    for (int k = 0; k < c_iBands; ++k) {
        if (!isChanged(mask, eBand0 + k))
            continue;
        const float y = 2.0f * knob(eBand0 + k) - 1.0f;
        const float s = y * (0.8f * y * y + 0.2f);
        m.fBandDecibels[k] = s * kSvtBands[k].range;
        m.fBandWidth[k] = kSvtBands[k].base + kSvtBands[k].slope * (1.0f - std::fabs(s));
        setGraphicFilter(k);
    }
    setAmp();
}

void VaneSVT::setStepFactors()
{
    const Vec4 amplitude = Vec4::load(kSvtAmplitude);
    m_vOutputStep = Vec4::shuffle<0, 2, 3, 3>(m_vOutputCorner * amplitude); // lane 3's corner is 0
    m_vFeedbackScale = Vec4::load(kSvtFeedbackGain) * Vec4::load(kSvtIndexScale);
    m_vFeedbackStep = m_vFeedbackScale * m_vFeedbackCorner;
    m_vFeedbackDrop = m_vFeedbackStep * amplitude;
    const float* c = m_fLinkCorner;
    m_vLinkFilterCorner = Vec4(c[eSvtBoost], 0.0f, m_fUltraLoCorner, c[eSvtUltraLoQ]);
    m_vLinkShelfCorner = Vec4(c[eSvtToneA], c[eSvtToneB], c[eSvtBright], 0.0f);
}

// A call with the current state changes nothing. On: the bands' stored
// sections become targets and start from cleared states; off: the first band
// section passes its input at once. The number of running vectors follows at
// the end of the ramp.
void VaneSVT::applyGraphicSwitch(bool on)
{
    if (on == m_aModel.bGraphicOn)
        return;
    m_aModel.bGraphicOn = on;
    m_aModel.iTargetVectors = on ? 3 : 1;
    if (on) {
        for (int k = 0; k < c_iBands; ++k)
            setSectionTarget(kSvtFirstBandSection + k, m_aBandCopy[k]);
        m_vS1[0] = Vec4(m_vS1[0].lane(0), m_vS1[0].lane(1), m_vS1[0].lane(2), 0.0f);
        m_vS2[0] = Vec4(m_vS2[0].lane(0), m_vS2[0].lane(1), m_vS2[0].lane(2), 0.0f);
        for (int v = 1; v < 3; ++v)
            m_vS1[v] = m_vS2[v] = Vec4::zero();
    } else {
        for (ParamRamp<3>& r : m_aCoefficients)
            r.jump(kSvtFirstBandSection, 0.0f);
    }
}

void VaneSVT::setSectionTarget(int s, const tSection& section)
{
    m_aCoefficients[0].setTargetOnly(s, section.a);
    m_aCoefficients[1].setTargetOnly(s, section.b);
    m_aCoefficients[2].setTargetOnly(s, section.c);
    m_aCoefficients[3].setTargetOnly(s, section.d);
}

VaneSVT::tSection VaneSVT::sectionTarget(int s) const
{
    tSection section;
    section.a = m_aCoefficients[0].target(s);
    section.b = m_aCoefficients[1].target(s);
    section.c = m_aCoefficients[2].target(s);
    section.d = m_aCoefficients[3].target(s);
    return section;
}

// Section 0: B below 156 Hz, T above 554 Hz.
void VaneSVT::setShelfFilter()
{
    const double rootB = std::sqrt(static_cast<double>(m_aModel.fBass));
    const double rootT = std::sqrt(static_cast<double>(m_aModel.fTreble));
    const double bilinear = m_aRates.fSampleRate / M_PI;
    tSection s = designSection(bilinear, -kSvtShelfLow * rootB, -kSvtShelfHigh / rootT, -kSvtShelfLow / rootB,
                               -kSvtShelfHigh * rootT);
    m_aModel.fShelfGain = static_cast<float>(m_aModel.fTreble * s.gain);
    setSectionTarget(0, s);
}

// Section 1: 1 at low frequencies, (T + 1) / T above note 120, which makes
// up for the shelf's cut at the very top.
void VaneSVT::setBypassFilter()
{
    const double t = m_aModel.fTreble;
    const double e = -kSvtBypassCorner * t / (t + 1.0);
    const double bilinear = m_aRates.fSampleRate / M_PI;
    tSection s = designSection(bilinear, -1.0, e, -1.0, -kSvtBypassCorner);
    m_aModel.fBypassGain = static_cast<float>((t + 1.0) / t * s.gain);
    setSectionTarget(1, s);
}

void VaneSVT::setMidFilter()
{
    const tModel& m = m_aModel;
    tSection s = designPeak(m.fMidDecibels, m.fMidNote, m.fMidWidth, m_aRates.fSampleRate);
    m_aModel.fMidGain = static_cast<float>(s.gain);
    setSectionTarget(2, s);
}

void VaneSVT::setGraphicFilter(int band)
{
    tModel& m = m_aModel;
    const tSection s = designPeak(m.fBandDecibels[band], kSvtBands[band].note, m.fBandWidth[band], m_aRates.fSampleRate);
    m_aBandCopy[band] = s;
    m.fBandGain[band] = static_cast<float>(s.gain);
    if (m.bGraphicOn || band != 0)
        setSectionTarget(kSvtFirstBandSection + band, s);
    float product = 1.0f;
    for (float g : m.fBandGain)
        product *= g;
    m.fBandProduct = product;
}

void VaneSVT::setAmp()
{
    const tModel& m = m_aModel;
    float g3 = 3.2f * m.fDriveComp * m.fVolume * m.fShelfGain * m.fBypassGain * m.fMidGain * m.fCabinetLevel;
    if (m.bGraphicOn)
        g3 *= m.fBandProduct * m.fEqVolume;
    m_aRamp.setTargetOnly(eSvtG3, g3);
    m_aRamp.requestStart();
    for (ParamRamp<3>& r : m_aCoefficients)
        r.requestStart();
}

// At the input rate: L = fs / pi, the denominators kept 3.5 Hz (at 44.1 kHz)
// off the real axis; the row's last value scales the output gain.
void VaneSVT::applySpeakerLoad()
{
    const float fs = m_aRates.fSampleRate;
    if (speakerRow().isFlat()) {
        m_aLoad.setFlat();
        m_aModel.fCabinetLevel = 1.0f;
    } else {
        m_aLoad.setFromRow(speakerRow().fRow, 0.31830987f * fs, fs * 7.936502e-5f);
        m_aModel.fCabinetLevel = speakerRow().fRow[23];
    }
    m_fOutputCoupling = 1.0f;
    setAmp();
}

void VaneSVT::applyResume()
{
    m_vCoupling = Vec4::load(kSvtIdleCoupling);
    m_vOutput = Vec4::load(kSvtIdleOutput);
    m_vFeedback = Vec4::load(kSvtIdleFeedback);
    m_fDcBlocker = 0.0f;
    m_vLinkFilter = Vec4(0.0516003f, 0.0f, 0.0515613f, 0.0515945f); // r, -, l, q
    m_vLinkShelf = Vec4(133.889f, 133.889f, 194.382f, 0.0f);        // A, B, b
    m_fUltraHi = 0.0515891f;
    m_vLink = Vec4::zero();
    m_fUltraHiLink = 0.0f;
    prepareFirstStep();
    for (int v = 0; v < 3; ++v)
        m_vS1[v] = m_vS2[v] = Vec4::zero();
    m_vPipeline = Vec4::zero();
    // Every section starts as a pass-through and ramps to its target.
    for (ParamRamp<3>& r : m_aCoefficients) {
        r.setCurrent(0.0f);
        r.requestStart();
    }
}

void VaneSVT::onControlRate()
{
    TubeKernel::onControlRate();
    bool running = m_aRamp.clock().ticksLeft() > 0;
    for (ParamRamp<3>& r : m_aCoefficients) {
        r.tick();
        running |= r.clock().ticksLeft() > 0;
    }
    if (!running)
        m_iActiveVectors = m_aModel.iTargetVectors;
}

// The first sub-step after resume reads its stages' inputs from the states
// as they are: the links start from zero.
void VaneSVT::prepareFirstStep()
{
    m_vHigh = Vec4(0.0f, m_vOutput.lane(2), 0.0f, 0.0f) - Vec4::shuffle<1, 3, 1, 3>(m_vCoupling);
    m_vFeedbackIndex = m_vFeedbackScale * m_vFeedback;
}

float VaneSVT::subStep(float u, float noise, int /*row*/)
{
    m_aRamp.advance();
    const Vec4 gains = m_aRamp.current(0);
    const Vec4 amounts = m_aRamp.current(1);
    const Vec4 scale = Vec4::load(kSvtIndexScale);
    const Vec4 amplitude = Vec4::load(kSvtAmplitude);

    // The three stages and the output lane. The high-pass outputs of lanes 0
    // and 2 are taken from the input and the drive boost's link L4, those of
    // lanes 1 and 3 were formed by the sub-step before; the curve index is
    // (h g - feedback) x scale + bias + noise, with g x scale and the
    // scaled feedback formed beside the chain.
    const Vec4 inputs = Vec4(_mm_unpacklo_ps(_mm_set_ss(u), m_vLink)) - Vec4::shuffle<0, 2, 0, 2>(m_vCoupling);
    const Vec4 h = _mm_unpacklo_ps(inputs, m_vHigh);
    m_vCoupling += h * m_vCouplingCorner;
    const Vec4 steady = Vec4::load(kSvtIndexBias) + Vec4(noise) * Vec4::load(kSvtNoiseAmount);
    const Vec4 r = CurveLookup::read(m_pCurve, h * (gains * scale) + (steady - m_vFeedbackIndex));
    const Vec4 o = r * amplitude;
    const Vec4 output = m_vOutput;
    const Vec4 feedback = m_vFeedback;
    OnePole::lowPass(m_vOutput, o, m_vOutputCorner);
    OnePole::lowPass(m_vFeedback, amplitude - o, m_vFeedbackCorner);

    const float v = h.lane(3) * gains.lane(3);
    const float out = v - m_fDcBlocker;
    m_fDcBlocker += m_fDcCorner * (v - m_fDcBlocker);

    // The links. L4 = L3 + a0 (L3 - r) and L3 = l + a1 (L2 - q) come from
    // the previous sub-step's links alone (r, l and q take L3, L2 and L2),
    // so that the next sub-step's stage 3 does not wait for this one's
    // stages; L2 = mix + a2 (mix - h2) takes the tone mix
    // A' (p2 - A) + (p2 - B) of stage 2's output p2 (A, B and bright b take
    // p2, p2 and p1). Each with the previous values of its filters.
    const Vec4 boostIn = _mm_shuffle_ps(m_vLink, _mm_set1_ps(m_fUltraHiLink), _MM_SHUFFLE(0, 0, 1, 1)); // L3 L3 L2 L2
    const Vec4 boostDifference = boostIn - m_vLinkFilter; // r - l q
    m_vLinkFilter += m_vLinkFilterCorner * boostDifference;
    const Vec4 held = _mm_move_ss(Vec4::shuffle<0, 2, 3, 3>(m_vLinkFilter), boostIn); // L3 l
    m_vLink = held + amounts * Vec4::shuffle<0, 3, 3, 3>(boostDifference);           // L4 L3
    const Vec4 p = m_vOutput;
    const Vec4 toneDifference = Vec4::shuffle<1, 1, 0, 0>(p) - m_vLinkShelf; // A B b -
    const float previousBright = m_vLinkShelf.lane(2);
    m_vLinkShelf += m_vLinkShelfCorner * toneDifference;
    const float mix = kSvtToneMix * toneDifference.first() + toneDifference.lane(1);
    const float shelfDifference = mix - m_fUltraHi;
    m_fUltraHi += m_fLinkCorner[eSvtUltraHi] * shelfDifference;
    m_fUltraHiLink = mix + amounts.lane(2) * shelfDifference;

    // The next sub-step's high-pass outputs of lanes 1 and 3 (in lanes 0 and
    // 1), each one product and one sum from r. The output low-pass is
    // p = t + k r (t = y - y c, k = c x amplitude); lane 1 reads the bright
    // link p1 + a (p1 - bright) less its coupling, taken as
    // k (1 + a) r + (t - coupling) + a (t - bright) so that no difference of
    // the large, nearly equal values is taken after scaling; lane 3 reads
    // stage 3's output.
    const Vec4 t = Vec4::shuffle<0, 2, 0, 2>(output - output * m_vOutputCorner);
    const Vec4 bright = _mm_move_ss(_mm_setzero_ps(), Vec4::splat<3>(amounts)); // a 0 0 0
    const Vec4 offset = (t - Vec4::shuffle<1, 3, 1, 3>(m_vCoupling)) + bright * (t - Vec4(previousBright));
    m_vHigh = Vec4::shuffle<0, 2, 0, 2>(r) * (m_vOutputStep + m_vOutputStep * bright) + offset;
    // The feedback low-pass as f + c (amplitude - f) - c amplitude r, scaled.
    m_vFeedbackIndex = (m_vFeedbackScale * feedback + m_vFeedbackStep * (amplitude - feedback)) - m_vFeedbackDrop * r;
    return out;
}

// The section cascade, pipelined: lane 0 takes the decimated value, lane l
// the previous frame's result of lane l - 1; each active vector feeds the
// next. Then the speaker load.
float VaneSVT::finishFrame(float decimated)
{
    const __m128 r = m_vPipeline.get();
    Vec4 e = _mm_move_ss(_mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(decimated));
    for (ParamRamp<3>& ramp : m_aCoefficients)
        ramp.advance();
    for (int v = 0; v < m_iActiveVectors; ++v) {
        const Vec4 y = e + m_vS1[v];
        m_vS1[v] = m_aCoefficients[1].current(v) * y + m_aCoefficients[0].current(v) * e + m_vS2[v];
        m_vS2[v] = m_aCoefficients[2].current(v) * y + m_aCoefficients[3].current(v) * e;
        e = y;
    }
    m_vPipeline = e;
    return m_aLoad.run(e.lane(3)) * m_fOutputCoupling;
}

template void TubeKernel<VaneSVT, 2>::processBuffer(const float* const*, float**, int);

} // namespace QZ::DSP
