#include "dsp/src/V6Amp_DSP.h"

#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Handover_DSP.h"
#include "dsp/src/NumberText_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>
#include <limits>

namespace QZ::DSP {

namespace {

// 10 ms, a hair above so that 0.01 x rate / period lands as the original's.
constexpr double c_dV6RampSeconds = 0.010000001;
// One-pole corners at four times the rate: 6.283 / 4 per sample-rate hertz.
constexpr float c_fV6CornerPerRate = 1.57075f;
// The bilinear map of the load's roots: W = sample rate / pi.
constexpr float c_fV6Bilinear = 0.31830987f;

// Curves: lanes 0 and 1 the power tubes, 2 and 3 the splitter halves.
constexpr int c_iV6PowerCurve = 20;    // s_AC30G89toI89
constexpr int c_iV6SplitterB = 18;     // s_AC30MixtoA5B
constexpr int c_iV6SplitterA = 19;     // s_AC30MixtoA5A

// Grid index y = (((d - E T0) + L) M + O) V + U per lane, read on the curve
// and scaled back by the range D.
const Vec4 c_vV6Feedback(0.055f, 0.055f, 0.0f, 0.0f);
const Vec4 c_vV6Bias(17.92f, 17.92f, 0.0f, 0.0f);
const Vec4 c_vV6Scale(6809.6f, 6809.6f, 13900.8f, 13593.6f);
const Vec4 c_vV6Offset(-49710.08f, -49710.08f, 0.0f, 0.0f);
const Vec4 c_vV6InverseRange(1.0f / 415.0f, 1.0f / 415.0f, 1.0f / 252.0f, 1.0f / 252.0f);
const Vec4 c_vV6IndexOffset(118.016f, 118.016f, 125.44f, 128.0f);
const Vec4 c_vV6Range(415.0f, 415.0f, 252.0f, 252.0f);

// The quiescent operating point.
const Vec4 c_vV6RestQ(181.71f, 180.582f, 0.0f, 0.0f);
const Vec4 c_vV6RestP(0.0f, 0.0f, 181.71f, 180.583f);
const Vec4 c_vV6RestT(185.582f, -0.00752259f, -0.00752259f, 0.0f);

float v6Corner(float note, float sampleRate)
{
    return sampleRate > 0.0f ? OnePole::coeffFromNote(note, c_fV6CornerPerRate / sampleRate) : 0.0f;
}

bool v6FiniteModel(const float* model)
{
    for (int i = 0; i < 24; ++i) {
        if (!std::isfinite(model[i]))
            return false;
    }
    return true;
}

} // namespace

float V6Amp::loadFactor(int cabinetType)
{
    switch (cabinetType) {
    case 4:
        return 0.375f;
    case 8:
        return 0.4f;
    case 9:
        return 0.85f;
    case 11:
    case 12:
        return 0.625f;
    case 17:
        return 0.45f;
    default:
        return 0.5f;
    }
}

bool V6Amp::init()
{
    m_aSettings = tSettings();
    m_uPending = 0;
    m_aStagedRow.clear();
    m_aRow = tSpeakerRow();
    m_aRamp.clear();
    m_vC = m_vF = m_vG = Vec4::zero();
    applyLoad();
    applyDrive();
    restState();
    return EffectBase::init();
}

void V6Amp::resume()
{
    m_aRamp.setCurrent(0.0f);
    m_aRamp.requestStart();
    restState();
    EffectBase::resume();
}

void V6Amp::restState()
{
    m_aInput.clear();
    m_aDecimator.clear();
    m_aLoad.clearStates();
    m_vQ = c_vV6RestQ;
    m_vP = c_vV6RestP;
    m_vT = c_vV6RestT;
}

void V6Amp::updateRateDependantValues()
{
    const float rate = m_fSampleRate > 0.0f ? m_fSampleRate : 0.0f;
    m_aRamp.setDuration(c_dV6RampSeconds, rate, m_iControlPeriod);
    m_vC = Vec4(v6Corner(-2.0f, rate), v6Corner(-2.0f, rate), v6Corner(5.0f, rate), v6Corner(5.0f, rate));
    m_vF = Vec4(0.0f, 0.0f, v6Corner(120.0f, rate), v6Corner(120.0f, rate));
    m_vG = Vec4(v6Corner(-7.0f, rate), v6Corner(-20.0f, rate), v6Corner(110.0f, rate), 0.0f);
    // The load's sections follow the rate.
    m_aStagedRow.take(m_aRow);
    applyLoad();
    Handover::take(m_uPending);
    applyDrive();
}

void V6Amp::setParamDrive(float x)
{
    Handover::set(m_aSettings.fDrive, x, m_uPending, eDriveChanged);
}

void V6Amp::setCompensation(bool on)
{
    Handover::set(m_aSettings.uCompensation, on ? 1u : 0u, m_uPending, eDriveChanged);
}

void V6Amp::setCabinetImpedance(int cabinetType, const float* model)
{
    tSpeakerRow row;
    row.iType = cabinetType;
    // A model that is not all finite numbers would silence the stage for
    // good: it is taken as no model.
    row.bHasRow = model != nullptr && v6FiniteModel(model);
    if (row.bHasRow) {
        for (int i = 0; i < 24; ++i)
            row.fRow[i] = model[i];
    }
    m_aStagedRow.post(row);
}

void V6Amp::applyLoad()
{
    if (m_aRow.isFlat()) {
        m_aLoad.setFlat();
        m_fLoadScale = c_fLoadScale;
        return;
    }
    // The model's roots as they are: no damping floor.
    m_aLoad.setFromRow(m_aRow.fRow, c_fV6Bilinear * m_fSampleRate, -std::numeric_limits<float>::infinity());
    m_fLoadScale = m_aRow.fRow[23] * loadFactor(m_aRow.iType) * c_fLoadScale;
}

void V6Amp::applyDrive()
{
    const float gain = ExpTable::getGainFromDB(60.0f * Handover::get(m_aSettings.fDrive) - 30.0f);
    const bool compensated = Handover::get(m_aSettings.uCompensation) != 0;
    m_aRamp.setTargetOnly(eDriveGain, gain);
    m_aRamp.setTargetOnly(eOutputScale, m_fLoadScale * (compensated ? 300.0f / gain + 150.0f : 151.0f));
    m_aRamp.requestStart();
}

void V6Amp::onControlRate()
{
    const bool newLoad = m_aStagedRow.take(m_aRow);
    if (newLoad)
        applyLoad();
    // A new load scale reaches the output target together with the drive.
    if (Handover::take(m_uPending) != 0 || newLoad)
        applyDrive();
    m_aRamp.tick();
}

void V6Amp::getDriveString(float x, std::string& text) const
{
    formatNumber(text, "%+5.2f dB", 60.0f * x - 30.0f);
}

inline float V6Amp::subStep(float u)
{
    static const float* const curves[4] = {tubeCurve(c_iV6PowerCurve), tubeCurve(c_iV6PowerCurve),
                                           tubeCurve(c_iV6SplitterB), tubeCurve(c_iV6SplitterA)};
    alignas(16) float p[4];
    m_vP.store(p);
    // Coupling high-pass into the splitter (lanes 2, 3: the input) and into
    // the power tubes (lanes 0, 1: the splitter outputs).
    const Vec4 d = Vec4(p[2], p[3], u, u) - m_vQ;
    m_vQ += m_vC * d;
    const Vec4 t0(m_vT.first());
    const Vec4 index = (((d - c_vV6Feedback * t0) + c_vV6Bias) * c_vV6Scale + c_vV6Offset) * c_vV6InverseRange
                       + c_vV6IndexOffset;
    const Vec4 w = CurveLookup::read(curves, index) * c_vV6Range;
    OnePole::lowPass(m_vP, w, m_vF);

    alignas(16) float wl[4];
    alignas(16) float t[4];
    w.store(wl);
    m_vT.store(t);
    const float out = t[2] - t[1];
    // Total current, output high-pass, push-pull current.
    OnePole::lowPass(m_vT, Vec4(wl[0] + wl[1], t[2], wl[0] - wl[1], t[3]), m_vG);
    return out;
}

void V6Amp::processBuffer(const float* const* in, float** out, int frames)
{
    for (int i = 0; i < frames; ++i)
        processSample(in[0][i], in[1][i], out[0][i], out[1][i]);
}

void V6Amp::processSample(float inL, float inR, float& outL, float& outR)
{
    if (!(m_fSampleRate > 0.0f)) {
        outL = outR = 0.0f;
        return;
    }
    m_aRamp.advance();
    alignas(16) float scale[4];
    m_aRamp.current(0).store(scale);
    m_aInput.push((Sanitize::sample(inL) + Sanitize::sample(inR)) * scale[eDriveGain]);
    // Lane 3 is the first sub-step (a quarter of the way), lane 0 the last;
    // the decimator takes them newest first likewise.
    Vec4 points;
    m_aInput.points(&points);
    alignas(16) float u[4];
    alignas(16) float y[4];
    points.store(u);
    for (int k = 3; k >= 0; --k)
        y[k] = subStep(u[k]);
    const float o = m_aLoad.run(m_aDecimator.push(Vec4::load(y)) * scale[eOutputScale]);
    outL = outR = o;
}

} // namespace QZ::DSP
