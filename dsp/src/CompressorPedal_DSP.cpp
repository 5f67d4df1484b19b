/*
 * Runs a feedback compressor whose setters and audio loop meet through relaxed values and posted
 * requests. Setters store gains or coefficients, and those that alter a gain also post a flag;
 * takeRequests, called by both the audio block and the control tick, turns flags into ramp
 * targets. The block measures its own reduced signal, so a frame's reduction comes from the state
 * the frame before left.
 */
#include "dsp/src/CompressorPedal_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <cmath>

namespace QZ::DSP {

namespace {

// The detector's level at which the compression starts.
constexpr float c_fPedalKnee = 3.926f;
// Added to c every sample, so that in silence it settles above 0.
constexpr float c_fPedalFloor = 1e-12f;

} // namespace

bool CompressorPedal::init()
{
    m_aRequests.clear();
    m_aRate.clear();
    m_fSustain = m_fVolume = m_fThreshold = 0.0f;
    m_fAttack = m_fRelease = 0.0f;
    m_aRamp.clear();
    return EffectBase::init();
}

void CompressorPedal::resume()
{
    m_aRequests.post(kResume);
    EffectBase::resume();
}

void CompressorPedal::updateRateDependantValues()
{
    // The attack and release setters read this factor when called, so they must run after it to
    // fit a new rate.
    storeRelaxed(m_fAngularFactor, m_fSampleRate > 0.0f ? OnePole::c_fTwoPi / m_fSampleRate : 0.0f);
    m_aRate.post({m_fSampleRate, m_iControlPeriod});
}

void CompressorPedal::setParamVolume(float x)
{
    storeRelaxed(m_fVolume, 0.813f * x);
    setAmp();
}

void CompressorPedal::setParamSustain(float x)
{
    storeRelaxed(m_fSustain, (7.8f * x * x + 0.44f) * 10.2f);
    setAmp();
}

void CompressorPedal::setParamThreshold(float x)
{
    // Raising x lowers the detector gain (171.8 at 0, 17.18 at 0.5, 1.718 at 1), so a louder input
    // is needed to reach the knee.
    storeRelaxed(m_fThreshold, 17.18162f * ExpTable::getGainFromDB(20.0f - 40.0f * x));
    setAmp();
}

void CompressorPedal::setParamAttack(float x)
{
    // 106.1 Hz at x = 0 down to 1.59 Hz: time constants 1.5 ms to 100 ms.
    storeRelaxed(m_fAttack, OnePole::coeffFromNote(44.3756f - 72.7068f * x, loadRelaxed(m_fAngularFactor)));
}

void CompressorPedal::setParamRelease(float x)
{
    // 1.59 Hz at x = 0 down to 0.008 Hz: time constants 0.1 s to 20 s.
    storeRelaxed(m_fRelease, OnePole::coeffFromNote(-28.3312f - 91.726204f * x, loadRelaxed(m_fAngularFactor)));
}

void CompressorPedal::setAmp()
{
    m_aRequests.post(kAmp);
}

void CompressorPedal::takeRequests()
{
    const uint32_t requests = m_aRequests.take();
    KernelRate rate;
    if (m_aRate.isPosted() && m_aRate.take(rate))
        m_aRamp.setDuration(0.02, rate.sampleRate, rate.controlPeriod);
    if (requests & kAmp) {
        const float sustain = loadRelaxed(m_fSustain);
        const float detector = sustain * loadRelaxed(m_fThreshold);
        const float output = sustain * loadRelaxed(m_fVolume);
        m_aRamp.setTargetOnly(0, detector);
        m_aRamp.setTargetOnly(1, detector);
        m_aRamp.setTargetOnly(2, output);
        m_aRamp.setTargetOnly(3, output);
        m_aRamp.requestStart();
    }
    // Handled after the targets, so that with both flags pending the ramp starts from 0 towards
    // the new gains.
    if (requests & kResume) {
        storeRelaxed(m_fGainState, 1.0f);
        m_aRamp.setCurrent(0.0f);
        m_aRamp.requestStart();
    }
}

void CompressorPedal::processBuffer(const float* const* in, float** out, int frames)
{
    if (frames <= 0)
        return;
    takeRequests();
    const float attack = loadRelaxed(m_fAttack);
    const float release = loadRelaxed(m_fRelease);
    // The block walks the ramp in a local copy with one fixed step per frame, so the final value
    // has to be written back after the loop.
    const Vec4 step = m_aRamp.step(0);
    Vec4 gains = m_aRamp.current(0);
    float c = m_fGainState;
    for (int i = 0; i < frames; ++i) {
        gains += step;
        const Vec4 input = Sanitize::lanes(Vec4(in[0][i], in[1][i], in[0][i], in[1][i]));
        alignas(16) float d[4];
        ((input * gains) * Vec4(1.0f - c)).store(d);
        // The louder channel sets one reduction for both, which keeps the stereo balance. A peak
        // of 4.426 is 0.5 over the knee and gives h = 0.25 once squared.
        float h = std::fmax(std::fabs(d[0]), std::fabs(d[1])) - c_fPedalKnee;
        h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
        h *= h;
        // After a resume c is 1 and h cannot exceed it, so the output opens at the release rate.
        const float k = h > c ? attack : release;
        c = c + k * (h - c) + c_fPedalFloor;
        out[0][i] = d[2];
        out[1][i] = d[3];
    }
    m_aRamp.setCurrentVector(0, gains);
    storeRelaxed(m_fGainState, c);
}

void CompressorPedal::onControlRate()
{
    takeRequests();
    m_aRamp.tick();
}

} // namespace QZ::DSP
