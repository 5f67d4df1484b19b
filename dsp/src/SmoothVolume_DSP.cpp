/*
 * Applies one ramped gain to both channels. The setters store a setting and post a request;
 * takeRequests(), run first in each non-empty buffer and each control tick, turns the four
 * settings into the ramp's target. onControlRate() then ticks the ramp, and processBuffer() adds
 * its step to the gain sample by sample.
 */
#include "dsp/src/SmoothVolume_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

namespace QZ::DSP {

bool SmoothVolume::init()
{
    m_aRamp.clear();
    m_aRequests.clear();
    m_aRate.clear();
    return EffectBase::init();
}

void SmoothVolume::resume()
{
    m_aRequests.post(kResume);
    EffectBase::resume();
}

void SmoothVolume::updateRateDependantValues()
{
    m_aRate.post({m_fSampleRate, m_iControlPeriod});
}

void SmoothVolume::setParamPedal(float x)
{
    // Stored before the request is posted: the other way round, the audio thread could take the
    // request, read the old setting and miss the new one.
    storeRelaxed(m_fPedal, x);
    setAmp();
}

void SmoothVolume::setParamVolume(float x)
{
    storeRelaxed(m_fVolume, 40.0f * x - 20.0f);
    setAmp();
}

void SmoothVolume::setParamMin(float x)
{
    storeRelaxed(m_fMinimum, 80.0f * x - 80.0f);
    setAmp();
}

void SmoothVolume::setParamMid(float x)
{
    storeRelaxed(m_fHalf, x - 0.5f);
    setAmp();
}

void SmoothVolume::setAmp()
{
    m_aRequests.post(kAmp);
}

float SmoothVolume::getLevelDB() const
{
    const float p = loadRelaxed(m_fPedal);
    const float h = loadRelaxed(m_fHalf);
    const float centred = p - 0.5f;
    // The attenuation share f = 1 - p - h (1 - 4 (p - 0.5)^2) = (1 - p)(1 - 4hp).
    const float share = 1.0f - p - h * (1.0f - 4.0f * centred * centred);
    // With V = 0, M = -40, p = 0.5 and h = 0.25 the share is 0.25, giving -10 dB.
    return loadRelaxed(m_fVolume) + loadRelaxed(m_fMinimum) * share;
}

float SmoothVolume::gainForLevel(float dB)
{
    return ExpTable::getGainFromDB(dB);
}

void SmoothVolume::takeRequests()
{
    const uint32_t requests = m_aRequests.take();
    KernelRate rate; // 0.020000001: the 20 ms of the volume pedal's own rule
    if (m_aRate.isPosted() && m_aRate.take(rate))
        m_aRamp.setDuration(0.020000001, rate.sampleRate, rate.controlPeriod);
    if (requests & kAmp) {
        const float gain = gainForLevel(getLevelDB());
        m_aRamp.setTargetOnly(0, gain);
        m_aRamp.setTargetOnly(1, gain);
        m_aRamp.requestStart();
    }
    if (requests & kResume) {
        // The target stays as it is, so the gain climbs back to it even when no setting has
        // changed.
        m_aRamp.setCurrent(0.0f);
        m_aRamp.requestStart();
    }
}

void SmoothVolume::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

void SmoothVolume::processBuffer(const float* const* in, float** out, int n)
{
    if (n <= 0)
        return;
    takeRequests();
    Vec4 gain = m_aRamp.current(0);
    const Vec4 step = m_aRamp.step(0);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (int i = 0; i < n; ++i) {
        gain += step;
        // Both inputs are read before either output is written, so processing in place works.
        alignas(16) float lanes[4];
        (Sanitize::lanes(Vec4(inL[i], inR[i], 0.0f, 0.0f)) * gain).store(lanes);
        outL[i] = lanes[0];
        outR[i] = lanes[1];
    }
    // Without this the next buffer would start again from the old gain.
    m_aRamp.setCurrentVector(0, gain);
}

void SmoothVolume::onControlRate()
{
    takeRequests();
    m_aRamp.tick();
}

} // namespace QZ::DSP
