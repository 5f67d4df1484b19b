#include "dsp/src/TalkWah_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StereoLoop_DSP.h"

namespace QZ::DSP {

namespace {

// Damping of the formant resonators: Q of about 7.1, 12.5 and 25. The fourth
// lane carries no resonator.
const Vec4 kTalkDamping(0.14f, 0.08f, 0.04f, 0.0f);
// The vowel rows are reached at these Mouth values (float constants, not
// exact thirds).
constexpr float kTalkFirstThird = 0.333333f;
constexpr float kTalkSecondThird = 0.666666f;
// Formant levels tilt about this note when Tone is not 0.
constexpr float kTalkToneCentre = 90.0f;

} // namespace

const float TalkWah::kVowels[4][3] = {
    {52.5f, 79.8f, 95.6f},
    {75.8f, 85.8f, 97.6f},
    {77.5f, 92.9f, 98.4f},
    {52.5f, 96.9f, 103.4f},
};

void TalkWah::vowelShape(float m, float (&shape)[3])
{
    int row;
    float t;
    if (m < kTalkFirstThird) {
        row = 0;
        t = 3.0f * m;
    } else if (m >= kTalkSecondThird) {
        row = 2;
        t = 3.0f * (m - kTalkSecondThird);
    } else {
        row = 1;
        t = 3.0f * (m - kTalkFirstThird);
    }
    for (int k = 0; k < 3; ++k)
        shape[k] = kVowels[row][k] + (kVowels[row + 1][k] - kVowels[row][k]) * t;
}

bool TalkWah::init()
{
    m_aRamp.clear();
    m_aRamp.setCurrentLane(3, 1.0f);
    m_aRamp.setTargetOnly(3, 1.0f); // the brightening stage passes the sum unchanged
    m_vBand = m_vLow = Vec4::zero();
    m_fMemory = 0.0f;
    m_fTrebleScale = ExpTable::getGainFromDB(-15.0f);
    m_aInputs = {0.0f, 0.496f, 15.0f, -7.0f, -12.0f, 0.0f, 0u, 1u};
    for (int k = 0; k < 3; ++k)
        m_fPitch[k] = 0.0f;
    m_fLevelDB[0] = 15.0f;
    m_fLevelDB[1] = 8.0f;
    m_fLevelDB[2] = 3.0f;
    Handover::take(m_uPending);
    return EffectBase::init();
}

void TalkWah::updateRateDependantValues()
{
    m_aRate.post(m_fSampleRate, m_iControlPeriod, m_uPending, ePendingRate | ePendingSettings);
}

void TalkWah::setInput(float& field, float value)
{
    Handover::set(field, value, m_uPending, ePendingSettings);
}

void TalkWah::setParamMouth(float x) { setInput(m_aInputs.fMouth, x); }
void TalkWah::setParamSize(float x) { setInput(m_aInputs.fSize, x); }
void TalkWah::setParamLevel(float x) { setInput(m_aInputs.fLevel, 30.0f * x); }
void TalkWah::setParamLvl2(float x) { setInput(m_aInputs.fLevel2, 40.0f * x - 40.0f); }
void TalkWah::setParamLvl3(float x) { setInput(m_aInputs.fLevel3, 40.0f * x - 40.0f); }
void TalkWah::setParamTone(float x) { setInput(m_aInputs.fTone, x - 0.5f); }
void TalkWah::setParamTrbl(bool on) { Handover::set(m_aInputs.uTreble, on ? 1u : 0u, m_uPending, ePendingSettings); }
void TalkWah::setParamCmp(bool on) { Handover::set(m_aInputs.uFirstOnly, on ? 1u : 0u, m_uPending, ePendingSettings); }

// Formant pitches from Mouth and Size, their levels and the gain and
// frequency targets; then the brightening stage.
void TalkWah::applySettings()
{
    float shape[3];
    vowelShape(Handover::get(m_aInputs.fMouth), shape);
    const float shift = 20.0f * Handover::get(m_aInputs.fSize) - 10.0f;
    const bool firstOnly = Handover::get(m_aInputs.uFirstOnly) != 0;
    const float level = Handover::get(m_aInputs.fLevel);
    m_fLevelDB[0] = level;
    m_fLevelDB[1] = level + Handover::get(m_aInputs.fLevel2);
    m_fLevelDB[2] = level + Handover::get(m_aInputs.fLevel3);
    const float tone = Handover::get(m_aInputs.fTone);
    for (int k = 0; k < 3; ++k) {
        m_fPitch[k] = shape[k] + (k == 0 || !firstOnly ? shift : 0.0f);
        m_aRamp.setTargetOnly(4 + k,
                              ExpTable::getGainFromDB(m_fLevelDB[k] + tone * (m_fPitch[k] - kTalkToneCentre)));
        const float w = ExpTable::getFreqFromPitch(m_fPitch[k]) * m_fRadPerHz;
        m_aRamp.setTargetOnly(k, w > 0.0f ? w : 0.0f);
    }
    // On: x = f4 (s - s[n-1]) with f4 = 0.1778 ms worth of samples, a first
    // difference of unity gain near 895 Hz at every rate. Off: x = s.
    const bool treble = Handover::get(m_aInputs.uTreble) != 0;
    m_aRamp.setTargetOnly(3, treble ? m_fSamplesPerMs * m_fTrebleScale : 1.0f);
    m_aRamp.setTargetOnly(7, treble ? 1.0f : 0.0f);
    m_aRamp.requestStart();
}

void TalkWah::onControlRate()
{
    const uint32_t pending = Handover::take(m_uPending);
    if ((pending & ePendingRate) != 0 && m_aRate.isValid()) {
        m_aRamp.setDuration(0.02, m_aRate.sampleRate(), m_aRate.controlPeriod());
        m_fSamplesPerMs = 0.001f * m_aRate.sampleRate();
        m_fRadPerHz = OnePole::c_fTwoPi / m_aRate.sampleRate();
    }
    if (pending != 0)
        applySettings();
    m_aRamp.tick();
}

inline void TalkWah::step(float inL, float inR, float& outL, float& outR)
{
    m_aRamp.advance();
    const Vec4 w = m_aRamp.current(0);
    const Vec4 g = m_aRamp.current(1);
    const float s = Sanitize::sample(inL) + Sanitize::sample(inR);
    const float x = (s - m_fMemory) * w.lane(3);
    m_fMemory = s * g.lane(3);
    // Resonators in lanes 0..2; the brightening lane of w is masked out.
    const Vec4 wRes = _mm_and_ps(w, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    m_vBand = m_vBand + wRes * ((Vec4(x) - m_vBand) * kTalkDamping - m_vLow);
    m_vLow = m_vLow + wRes * m_vBand;
    alignas(16) float gg[4], bb[4];
    g.store(gg);
    m_vBand.store(bb);
    const float y = gg[0] * bb[0] + gg[1] * bb[1] + gg[2] * bb[2];
    outR = y;
    outL = y;
}

void TalkWah::processBuffer(const float* const* in, float** out, int frames)
{
    const auto step = [this](float l, float r, float& ol, float& orr) { this->step(l, r, ol, orr); };
    StereoLoop::run(in, out, frames, m_fRadPerHz > 0.0f, step);
}

void TalkWah::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

} // namespace QZ::DSP
