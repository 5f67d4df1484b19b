/*
 * Compresses a stereo pair sample by sample, with one envelope and one gain for both channels. The
 * setters turn normalised values into ramp targets or finished coefficients; processBuffer reads
 * the coefficients once per block, so a change made during a block waits for the next. Only
 * takeRequests and processBuffer write the envelope and the smoothed overshoot, which is why
 * resume posts a request instead of clearing them itself.
 */
#include "dsp/src/TubeCompressor_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/Sanitize_DSP.h"

#include <algorithm>
#include <cmath>

namespace QZ::DSP {

namespace {

// The gain computer's input is limited to this many dB above the knee's foot.
constexpr float c_fTubeLargestOvershoot = 144.0f;
// Added to the envelope and the smoother every sample: decays stay normal.
constexpr float c_fTubeFloor = 1e-12f;

} // namespace

bool TubeCompressor::init()
{
    m_aRequests.clear();
    m_aRate.clear();
    m_aRamp.clear();
    return EffectBase::init();
}

void TubeCompressor::resume()
{
    m_aRequests.post(kResume);
    EffectBase::resume();
}

void TubeCompressor::suspend()
{
    storeRelaxed(m_fGainReduction, 0.0f);
    EffectBase::suspend();
}

void TubeCompressor::updateRateDependantValues()
{
    const bool valid = m_fSampleRate > 0.0f;
    // setAttack and setRelease multiply these factors into their coefficients, so a new rate
    // reaches those only when the setters run again.
    storeRelaxed(m_fInverseRate, valid ? 1.0f / m_fSampleRate : 0.0f);
    storeRelaxed(m_fAngularFactor, valid ? OnePole::c_fTwoPi / m_fSampleRate : 0.0f);
    m_aRate.post({m_fSampleRate, m_iControlPeriod});
}

void TubeCompressor::setDrive(float x)
{
    m_aRamp.setTarget(eDrive, ExpTable::getGainFromDB(120.0f * x - 60.0f));
}

void TubeCompressor::setInputGain(float x)
{
    m_aRamp.setTarget(eInputGain, ExpTable::getGainFromDB(96.0f * x - 48.0f));
}

void TubeCompressor::setOutputGain(float x)
{
    // Stays in dB because processBuffer adds it to the reduction and converts the sum once.
    m_aRamp.setTarget(eOutputGainDB, 96.0f * x - 48.0f);
}

void TubeCompressor::setThreshold(float x)
{
    m_aRamp.setTarget(eThresholdDB, 60.0f * x - 60.0f);
}

void TubeCompressor::setRatio(float x)
{
    // At x = 1 an overshoot of 10 dB is cut by 10 dB; at x = 0 nothing is cut.
    storeRelaxed(m_fNegativeRatio, -x);
}

void TubeCompressor::setKnee(float x)
{
    storeRelaxed(m_fKnee, 59.0f * x + 1.0f);
}

void TubeCompressor::setDynamic(float x)
{
    storeRelaxed(m_fDynamic, ExpTable::getGainFromDB(-6.0f * x));
}

void TubeCompressor::setAttack(float x)
{
    // 261.63 Hz (middle C) at x = 0 down to 0.2555 Hz at x = 1.
    const float c = ExpTable::getFreqFromPitch(60.0f - 120.0f * x) * loadRelaxed(m_fAngularFactor);
    storeRelaxed(m_fAttack, std::min(c, 0.99f));
}

void TubeCompressor::setRelease(float x)
{
    // r = 10^(3 - 6x) per second: 1000/s at x = 0, 1/s at 0.5, 0.001/s at 1.
    const float step = ExpTable::getGainFromDB(60.0f - 120.0f * x) * loadRelaxed(m_fInverseRate);
    // At 44100 Hz, x = 0 gives 1 - 1000/44100 = 0.977. A step above 1 would make the factor
    // negative, hence the 0.
    storeRelaxed(m_fRelease, step > 1.0f ? 0.0f : 1.0f - step);
}

void TubeCompressor::takeRequests()
{
    const uint32_t requests = m_aRequests.take();
    KernelRate rate;
    if (m_aRate.isPosted() && m_aRate.take(rate))
        m_aRamp.setDuration(0.02, rate.sampleRate, rate.controlPeriod);
    if (requests & kResume) {
        storeRelaxed(m_fGainReduction, 0.0f);
        m_fEnvelope = 0.0f;
        m_fOvershoot = 0.0f;
    }
}

void TubeCompressor::processBuffer(const float* const* in, float** out, int frames)
{
    // Returns before takeRequests, so an empty block leaves posted requests waiting.
    if (frames <= 0)
        return;
    takeRequests();
    const float release = loadRelaxed(m_fRelease);
    const float knee = loadRelaxed(m_fKnee);
    const float attack = loadRelaxed(m_fAttack);
    const float dynamic = loadRelaxed(m_fDynamic);
    const float negativeRatio = loadRelaxed(m_fNegativeRatio);
    const Vec4 step = m_aRamp.step(0);
    Vec4 lanes = m_aRamp.current(0);
    float envelope = m_fEnvelope;
    float overshoot = m_fOvershoot;
    float reduction = loadRelaxed(m_fGainReduction);
    for (int i = 0; i < frames; ++i) {
        lanes += step;
        alignas(16) float v[4];
        lanes.store(v);
        const float L = Sanitize::sample(in[0][i]);
        const float R = Sanitize::sample(in[1][i]);
        const float L1 = clip(L * v[eDrive]) * v[eInputGain];
        const float R1 = clip(R * v[eDrive]) * v[eInputGain];
        // Peak detector on the sum: a centred signal reads 6 dB above one channel.
        envelope = (envelope + c_fTubeFloor) * release;
        // Rises at once and falls only by release; channels of opposite polarity cancel here and
        // cause no reduction.
        envelope = std::max(envelope, std::fabs(L1 + R1));
        const float level = envelope > 0.0f ? 8.68589f * std::log(envelope) : -300.0f;
        // Gain computer: t^2 / (4 knee) inside the knee, level - threshold above.
        const float t = level - v[eThresholdDB] + knee;
        // With knee 10, a level at the threshold has t = 10, u = 2, clip(u) = 1.5 and g = 2.5 dB;
        // 10 dB higher, u = 4 and g = 10 dB, where the straight part begins.
        const float u = t < 0.0f ? 0.0f : 2.0f * std::min(t, c_fTubeLargestOvershoot) / knee;
        const float g = (u - clip(u)) * knee * 0.5f;
        overshoot = overshoot + attack * (g - overshoot) + c_fTubeFloor;
        reduction = overshoot * negativeRatio;
        const float G = ExpTable::getGainFromDB(reduction + v[eOutputGainDB]);
        const float E = ExpTable::getGainFromDB(overshoot + v[eThresholdDB]) * dynamic;
        const float inverseE = 1.0f / E;
        // Dividing by E and multiplying back keeps quiet samples at slope 1 and bounds loud ones
        // at 2E before G.
        out[0][i] = clip(L1 * inverseE) * E * G;
        out[1][i] = clip(R1 * inverseE) * E * G;
    }
    // The next block goes on from these ramp values.
    m_aRamp.setCurrentVector(0, lanes);
    m_fEnvelope = envelope;
    m_fOvershoot = overshoot;
    storeRelaxed(m_fGainReduction, reduction);
}

void TubeCompressor::onControlRate()
{
    // Taken before the tick, so that it already runs with a new rate's ramp duration.
    takeRequests();
    m_aRamp.tick();
}

} // namespace QZ::DSP
