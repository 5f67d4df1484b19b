#include "dsp/src/RadoZev_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

namespace QZ::DSP {

namespace {

// Corners: input coupling 116.5 Hz (note 46), tone output 4309 Hz (108.5),
// treble path 2637 Hz (100), mid path 1976 Hz (95), bright 2349 Hz (98).
constexpr float kRadoCornerNote[5] = {46.0f, 108.5f, 100.0f, 95.0f, 98.0f};
enum eRadoCorner { eRadoInput, eRadoToneOut, eRadoTreblePath, eRadoMidPath, eRadoBright };
constexpr float kRadoMidLift = 3.3113f;
constexpr float kRadoBassCornerHz = 185.0f;
// Ramps of about 20 ms (Sa, Ne control periods).
constexpr double kRadoGainSeconds = 0.020000001;
constexpr double kRadoFadeSeconds = 0.02;

// The ensemble's fixed settings inside the amplifier.
void radoEnsembleSettings(VaneEnsemble& e)
{
    e.setParamVolume(0.5f);
    e.setParamMix(0.5f);
    e.setParamStereo(0.5f);
    e.setParamBass(0.5f);
    e.setParamMid(0.5f);
    e.setParamTreble(0.7f);
    e.setParamDelay(0.5f);
    e.setParamTempoSync(false);
}

} // namespace

bool RadoZev::init()
{
    m_aEnsemble.init();
    radoEnsembleSettings(m_aEnsemble);
    m_aKnobs.clear();
    m_aStagedRow.clear();
    m_aRamp.clear();
    m_aModel = tModel();
    m_fRate = 0.0f;
    m_iPeriod = 0;
    m_fOmega = 0.0f;
    for (float& c : m_fCorner)
        c = 0.0f;
    m_aRow = tSpeakerRow();
    m_aLoad.setFlat();
    applyResume();
    m_bActive = m_bCrossFade = false;
    m_iFadeLeft = 0;
    m_iFadeTicks = 1;
    m_fFade = m_fFadeStep = 0.0f;
    m_iEnsembleMode = eOff;
    // The component's defaults: knobs at mid travel, "Bright" off (so the
    // boost is on), the ensemble off.
    for (int k : {eVolume, eBass, eMid, eTreble, eRate, eDepth})
        m_aKnobs.preset(k, 0.5f);
    m_aKnobs.preset(eBright, 1.0f);
    m_aKnobs.preset(eMode, static_cast<float>(eOff));
    applyKnobs(KnobHandOver::c_uAllKnobs & ~(1u << eMode));
    return EffectBase::init();
}

void RadoZev::updateRateDependantValues()
{
    m_aKnobs.stageRates(m_fSampleRate, m_iControlPeriod);
}

void RadoZev::resume()
{
    m_aKnobs.stageResume();
    EffectBase::resume();
}

void RadoZev::suspend()
{
    m_aEnsemble.EffectBase::suspend();
    EffectBase::suspend();
}

void RadoZev::setParamVibChorSwitch(int mode)
{
    if (mode >= eVibrato && mode <= eChorus)
        m_aKnobs.set(eMode, static_cast<float>(mode));
}

void RadoZev::setCabinetImpedance(int cabinetType, const float* row)
{
    m_aStagedRow.post(tSpeakerRow::from(cabinetType, row));
}

void RadoZev::applyRates(const tRateSetting& rates)
{
    if (!(rates.fSampleRate > 0.0f) || rates.iControlPeriod < 1)
        return;
    m_fRate = rates.fSampleRate;
    m_iPeriod = rates.iControlPeriod;
    if (m_aEnsemble.m_fSampleRate != m_fRate || m_aEnsemble.m_iControlPeriod != m_iPeriod) {
        m_aEnsemble.m_fSampleRate = m_fRate;
        m_aEnsemble.m_iControlPeriod = m_iPeriod;
        m_aEnsemble.updateRateDependantValues();
    }
    radoEnsembleSettings(m_aEnsemble);
    m_aRamp.setDuration(kRadoGainSeconds, m_fRate, m_iPeriod);
    m_iFadeTicks = RampClock::ticksFor(kRadoFadeSeconds, m_fRate, m_iPeriod);
    m_fOmega = OnePole::c_fTwoPi / m_fRate;
    for (int i = 0; i < 5; ++i)
        m_fCorner[i] = OnePole::coeffFromNote(kRadoCornerNote[i], m_fOmega);
}

void RadoZev::applyKnobs(uint32_t mask)
{
    tModel& m = m_aModel;
    if (KnobHandOver::isChanged(mask, eVolume)) {
        const float x = m_aKnobs.value(eVolume);
        if (x > 0.0f) {
            const float down = 1.0f - x;
            m.fVolume = (down * 0.4861f + x) * x * 8.1283f;
            float power = down * down; // (1 - x)^8
            power *= power;
            power *= power;
            m.fBright = down * (1.0f - power) * 2.21f / m.fVolume;
        } else {
            m.fVolume = m.fBright = 0.0f;
        }
    }
    if (KnobHandOver::isChanged(mask, eBass)) {
        const float x = m_aKnobs.value(eBass);
        m.fBass = x * ((1.0f - x) * 1.8318f + x);
    }
    if (KnobHandOver::isChanged(mask, eMid))
        m.fMid = 0.0653f * m_aKnobs.value(eMid);
    if (KnobHandOver::isChanged(mask, eTreble)) {
        const float x = m_aKnobs.value(eTreble);
        m.fTreble = 0.912f * x;
        m.fTrebleCut = ExpTable::getValue(1200.0f - 29.897352f * x);
    }
    if (KnobHandOver::isChanged(mask, eBright))
        m.fBoost = m_aKnobs.value(eBright) >= 0.5f ? 1.0f : 0.0f;
    if (KnobHandOver::isChanged(mask, eRate))
        m_aEnsemble.setParamVibratoRate(m_aKnobs.value(eRate));
    if (KnobHandOver::isChanged(mask, eDepth)) {
        const float x = m_aKnobs.value(eDepth);
        m_aEnsemble.setParamVibratoDepth(x);
        m_aEnsemble.setParamChorusIntens(0.462f * x);
    }
    if (KnobHandOver::isChanged(mask, eMode))
        applyMode(static_cast<int>(m_aKnobs.value(eMode)));
    setAmp();
}

// Vibrato or chorus fade the ensemble in (or turn a running fade-out back);
// a change between the two while it runs switches at once. Off fades it out
// (or turns a running fade-in back); the end of a fade-out suspends it.
void RadoZev::applyMode(int mode)
{
    const int32_t period = m_iPeriod > 0 ? m_iPeriod : 1;
    const float step = 1.0f / static_cast<float>(period * m_iFadeTicks);
    // A running fade turns back over the ticks it has run, so the gain moves
    // on without a jump and ends where it started.
    const int32_t turnBack = m_iFadeTicks - m_iFadeLeft;
    if (mode == eOff) {
        if (!m_bActive || (m_bCrossFade && m_fFadeStep < 0.0f))
            return;
        if (m_bCrossFade) {
            m_iFadeLeft = turnBack;
        } else {
            m_fFade = 1.0f;
            m_iFadeLeft = m_iFadeTicks;
        }
        m_fFadeStep = -step;
        m_bCrossFade = true;
    } else {
        if (!m_bActive) {
            m_aEnsemble.resume();
            m_fFade = 0.0f;
            m_fFadeStep = step;
            m_iFadeLeft = m_iFadeTicks;
            m_bCrossFade = true;
            m_bActive = true;
        } else if (m_bCrossFade && m_fFadeStep < 0.0f) {
            m_fFadeStep = step;
            m_iFadeLeft = turnBack;
        }
        m_aEnsemble.setParamMode(mode == eVibrato);
    }
    m_iEnsembleMode = mode;
}

void RadoZev::setAmp()
{
    const tModel& m = m_aModel;
    const float a = m.fVolume * m.fCabinetLevel * 2.2334f;
    m_aRamp.setTargetOnly(0, a * m.fTreble);
    m_aRamp.setTargetOnly(1, a * m.fMid);
    m_aRamp.setTargetOnly(2, a * m.fBass * m.fTrebleCut * 0.335f);
    m_aRamp.setTargetOnly(3, m.fBright * m.fBoost);
    m_aRamp.requestStart();
    const float level = m.fBass * m.fTrebleCut;
    m_aModel.fBassCorner = level > 0.0f ? OnePole::coeff(kRadoBassCornerHz / level, m_fOmega) : 1.0f;
}

// Without a row (or with the D.I. box) the load passes its input and the
// level returns to 1; a row's last value scales the gains.
void RadoZev::applySpeakerLoad()
{
    if (m_aRow.isFlat()) {
        m_aLoad.setFlat();
        m_aModel.fCabinetLevel = 1.0f;
    } else {
        m_aLoad.setFromRow(m_aRow.fRow, 0.31830987f * m_fRate, m_fRate * 7.936502e-5f);
        m_aModel.fCabinetLevel = m_aRow.fRow[23];
    }
    setAmp();
}

void RadoZev::applyResume()
{
    m_aEnsemble.resume();
    m_aLoad.clearStates();
    m_fInput = m_fTreble = m_fMid = m_fBass = 0.0f;
    m_fTone = m_fToneOut = m_fBrightState = 0.0f;
    m_aRamp.setCurrent(0.0f);
    m_aRamp.requestStart();
}

void RadoZev::countFade()
{
    if (!m_bCrossFade || --m_iFadeLeft > 0)
        return;
    m_bCrossFade = false;
    if (m_fFade < 0.5f) {
        m_aEnsemble.EffectBase::suspend();
        m_bActive = false;
    }
}

void RadoZev::onControlRate()
{
    tRateSetting rates;
    const bool newRates = m_aKnobs.takeRates(rates);
    if (newRates)
        applyRates(rates);
    // The fade counts the periods it has run before a new mode may turn it.
    countFade();
    const uint32_t changed = m_aKnobs.takeChanged();
    if (changed != 0 || newRates)
        applyKnobs(newRates ? (changed | (KnobHandOver::c_uAllKnobs & ~(1u << eMode))) : changed);
    tSpeakerRow row;
    if (m_aStagedRow.take(row)) {
        m_aRow = row;
        applySpeakerLoad();
    } else if (newRates && !m_aRow.isFlat()) {
        applySpeakerLoad();
    }
    if (m_aKnobs.takeResume())
        applyResume();
    if (m_bActive)
        m_aEnsemble.onControlRate();
    m_aRamp.tick();
}

// The amplifier without the ensemble: coupling, tone stack, tone output
// with the bright boost, speaker load.
float RadoZev::amplify(float x)
{
    m_aRamp.advance();
    const Vec4 g = m_aRamp.current(0);
    const float h = OnePole::highPass(m_fInput, x, m_fCorner[eRadoInput]);
    // The output stage works on the previous frame's tone register.
    const float y1 = OnePole::lowPass(m_fToneOut, m_fTone, m_fCorner[eRadoToneOut]);
    const float v = g.lane(3) * y1;
    const float o = y1 + OnePole::highPass(m_fBrightState, v, m_fCorner[eRadoBright]);
    const float u0 = g.lane(0) * h;
    const float u1 = g.lane(1) * h;
    const float treble = OnePole::highPass(m_fTreble, u0, m_fCorner[eRadoTreblePath]);
    const float mid = OnePole::highPass(m_fMid, u1, m_fCorner[eRadoMidPath]);
    const float bass = OnePole::lowPass(m_fBass, g.lane(2) * h, m_aModel.fBassCorner);
    m_fTone = treble + mid + bass + kRadoMidLift * u1;
    return m_aLoad.run(o);
}

void RadoZev::processSample(float inL, float inR, float& outL, float& outR)
{
    const float a = amplify(Sanitize::sample(inL) + Sanitize::sample(inR));
    if (!m_bActive) {
        outL = outR = a;
        return;
    }
    float left = 0.0f;
    float right = 0.0f;
    m_aEnsemble.processSample(a, a, left, right);
    if (m_bCrossFade) {
        const float dry = (1.0f - m_fFade) * a;
        left = m_fFade * left + dry;
        right = m_fFade * right + dry;
        m_fFade += m_fFadeStep;
    }
    outL = left;
    outR = right;
}

void RadoZev::processBuffer(const float* const* in, float** out, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float l = in[0] != nullptr ? in[0][i] : 0.0f;
        const float r = in[1] != nullptr ? in[1][i] : 0.0f;
        processSample(l, r, out[0][i], out[1][i]);
    }
}

} // namespace QZ::DSP
