/*
 * Limits stereo peaks with one gain shared by both channels, on top of a ramped output volume.
 * Setters store plain values or post requests, and applyRequests takes the posted ones up at a
 * block's start or a control tick. A block given to runBuffer is first tested for rest: when
 * volume and gain stand still and no level exceeds the threshold, passQuiet scales it by one gain
 * and no state moves, otherwise runFrames works frame by frame. runFrames lowers the gain and
 * rearms the hold; onControlRate counts the hold down and then starts the recovery, so the gain
 * cannot recover without its ticks.
 */
#include "dsp/src/VaneLimiter_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cmath>
#include <immintrin.h>

namespace QZ::DSP {

namespace {

// The limiting gain never falls below this, however loud the input.
constexpr float c_fLowestLimitingGain = 1e-6f;

// std::fmax and std::fmin of the frame loop, inline (the library calls cost
// more than the rest of the frame). The same values for every argument the
// loop passes: a NaN argument gives the other one; the loop never compares
// zeros of both signs (its levels come from fabs, its bounds are positive).
float levelMax(float a, float b)
{
    if (b > a)
        return b;
    return a == a ? a : b;
}

float boundBelow(float x, float lowest) { return x > lowest ? x : lowest; }

float boundAbove(float x, float highest) { return x < highest ? x : highest; }

} // namespace

bool VaneLimiter::init()
{
    m_aRequests.clear();
    m_aRate.clear();
    m_iHoldCounter = 0;
    m_iHoldLength = -1;
    m_fReleaseFactor = 1.0f;
    m_fRequestedLimit = 1.0f;
    m_fLimit = 1.0f;
    m_fThreshold = 1.0f;
    m_fRecoveryMultiplier = 1.0f;
    m_fLimitingGain = 1.0f;
    m_aRamp.clear();
    m_aRamp.setTargetOnly(0, 1.0f);
    m_aRamp.setCurrentLane(0, 1.0f);
    return EffectBase::init();
}

void VaneLimiter::resume()
{
    m_aRequests.post(kResume);
    // The base's flag, stored atomically: the lamp reads it on other threads.
    storeRelaxed(m_bSuspended, false);
}

void VaneLimiter::suspend()
{
    storeRelaxed(m_bSuspended, true);
}

void VaneLimiter::updateRateDependantValues()
{
    // The hold goes back to 2 s at a rate change, so an owner's own hold has to be set again
    // afterwards. The release factor also depends on the rate, but only setParamRelease forms it.
    storeRelaxed(m_iHoldLength, RampClock::ticksFor(2.0, m_fSampleRate, m_iControlPeriod));
    m_aRate.post({m_fSampleRate, m_iControlPeriod});
}

void VaneLimiter::setParamLimit(float x)
{
    // x = 0 gives -40 dB (0.01), 0.5 gives 1 and 1 gives +40 dB (100). The value is stored before
    // the request is posted, as applyRequests reads it after taking the request.
    storeRelaxed(m_fRequestedLimit, ExpTable::getGainFromDB(80.0f * x - 40.0f));
    m_aRequests.post(kLimit);
}

void VaneLimiter::setParamVolume(float x)
{
    m_aRamp.setTarget(0, ExpTable::getGainFromDB(40.0f * x - 20.0f));
}

void VaneLimiter::setParamHold(float x)
{
    // 49.542423 dB is a factor of 300 and -20 dB is 0.1: x = 0 gives 0.1 s, 0.5 about 1.73 s, 1
    // gives 30 s.
    const float seconds = ExpTable::getGainFromDB(49.542423f * x - 20.0f);
    storeRelaxed(m_iHoldLength, RampClock::ticksFor(seconds, m_fSampleRate, m_iControlPeriod));
}

void VaneLimiter::setParamRelease(float x)
{
    // 10^((20 - 40x) / 20) per second: 10 at x = 0, 1 at 0.5, 0.1 at 1.
    const float rate = ExpTable::getValue((40.0f * x + 40.0f) * -9.965784f + 1797.947f);
    // The factor compounds per sample, so the gain grows about e^rate times in a second: at x =
    // 0.5 (rate 1) by 2.72, or 8.7 dB.
    storeRelaxed(m_fReleaseFactor, rate / m_fSampleRate + 1.0f);
}

float VaneLimiter::displayLimitingLamp() const
{
    return !loadRelaxed(m_bSuspended) && loadRelaxed(m_fLimitingGain) < 1.0f ? 1.0f : 0.0f;
}

void VaneLimiter::applyRequests()
{
    const uint32_t requests = m_aRequests.take();
    KernelRate rate;
    if (m_aRate.isPosted() && m_aRate.take(rate))
        m_aRamp.setDuration(0.02, rate.sampleRate, rate.controlPeriod);
    if (requests & kLimit) {
        m_fLimit = loadRelaxed(m_fRequestedLimit);
        // Limit and threshold change together here, between blocks, so a block never runs with one
        // old and one new.
        m_fThreshold = 0.7f * m_fLimit;
    }
    if (requests & kResume) {
        // A counter of 0 makes the next tick load the release factor; until then the multiplier of
        // 1 set below applies.
        m_iHoldCounter = 0;
        m_aRamp.setCurrentLane(0, 1.0f);
        storeRelaxed(m_fLimitingGain, 1.0f);
        m_fRecoveryMultiplier = 1.0f;
    }
}

void VaneLimiter::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

namespace {

// The input as the limiter reads it: sanitized, or as it is where it was
// upstream.
template <bool Sanitizes>
float limiterInput(float x)
{
    return Sanitizes ? Sanitize::sample(x) : x;
}

template <bool Sanitizes>
Vec4 limiterInputs(const float* x)
{
    return Sanitizes ? Sanitize::lanes(Vec4::loadUnaligned(x)) : Vec4::loadUnaligned(x);
}

} // namespace

bool VaneLimiter::processBuffer(const float* const* in, float** out, int n)
{
    return runBuffer<true>(in, out, n);
}

bool VaneLimiter::processSanitizedBuffer(const float* const* in, float** out, int n)
{
    return runBuffer<false>(in, out, n);
}

void VaneLimiter::runSanitizedFrames(const float* const* in, float** out, int n)
{
    runFrames<false>(in, out, n);
}

template <bool Sanitizes>
bool VaneLimiter::runBuffer(const float* const* in, float** out, int n)
{
    // An empty block leaves posted requests waiting for the next block or tick.
    if (n <= 0)
        return true;
    float restingGain = 0.0f;
    // The quiet pass is tried only at rest. When it refuses it has written nothing, so runFrames
    // still finds the input intact even where the output shares its buffer.
    if (startBlock(restingGain) && passQuiet<Sanitizes>(in, out, n, restingGain, m_fThreshold))
        return true;
    runFrames<Sanitizes>(in, out, n);
    return false;
}

template <bool Sanitizes>
void VaneLimiter::runFrames(const float* const* in, float** out, int n)
{
    const float limit = m_fLimit;
    const float threshold = m_fThreshold;
    const int32_t holdLength = loadRelaxed(m_iHoldLength);
    const float step = m_aRamp.step(0).first();
    float volume = m_aRamp.currentLane(0);
    float gain = m_fLimitingGain;
    float recovery = m_fRecoveryMultiplier;
    int32_t holdCounter = m_iHoldCounter;
    for (int i = 0; i < n; ++i) {
        const float inL = limiterInput<Sanitizes>(in[0][i]);
        const float inR = limiterInput<Sanitizes>(in[1][i]);
        volume += step;
        const float g = volume * gain;
        float outL = g * inL;
        float outR = g * inR;
        const float peak = levelMax(std::fabs(outR), std::fabs(outL));
        if (peak > threshold) {
            if (peak > limit) {
                // The peak already contains the old gain, so limit / peak corrects it: with limit
                // 1, gain 1, volume 2 and input 0.8 the peak is 1.6, the gain becomes 0.625 and
                // the output 0.625 x 2 x 0.8 = 1. The lower bound keeps the gain above zero, from
                // where a multiplying recovery could not climb back.
                gain = boundBelow(limit / peak * gain, c_fLowestLimitingGain);
                outL = (gain * volume) * inL;
                outR = (gain * volume) * inR;
            }
            // A peak between threshold and limit leaves the gain alone but still stops the
            // recovery and restarts the hold.
            recovery = 1.0f;
            holdCounter = holdLength;
        } else {
            // The recovered gain counts from the next frame on; during the hold the multiplier is
            // 1 and the gain stays put.
            gain = boundAbove(gain * recovery, 1.0f);
        }
        out[0][i] = outL;
        out[1][i] = outR;
    }
    m_aRamp.setCurrentLane(0, volume);
    storeRelaxed(m_fLimitingGain, gain);
    m_fRecoveryMultiplier = recovery;
    m_iHoldCounter = holdCounter;
}

template <bool Sanitizes>
bool VaneLimiter::passQuietBlock(const float* const* in, float** out, int n, float g, float threshold)
{
    // The outputs are finite (the inputs are bounded): no NaN hides a peak.
    // A loud block usually shows it early: the test stops there.
    const Vec4 gain(g);
    const Vec4 bound(threshold);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const Vec4 peak = Vec4::max(Vec4::abs(gain * limiterInputs<Sanitizes>(in[0] + i)),
                                    Vec4::abs(gain * limiterInputs<Sanitizes>(in[1] + i)));
        // Strictly greater, as in runFrames: a level equal to the threshold still counts as quiet.
        if (Vec4::moveMask(Vec4::cmpGreater(peak, bound)) != 0)
            return false;
    }
    for (int j = i; j < n; ++j) {
        if (std::fabs(g * limiterInput<Sanitizes>(in[0][j])) > threshold ||
            std::fabs(g * limiterInput<Sanitizes>(in[1][j])) > threshold)
            return false;
    }
    // Both channels' frames are read before theirs are written, as frame by
    // frame: the output may be either input's buffer.
    for (i = 0; i + 4 <= n; i += 4) {
        const Vec4 left = gain * limiterInputs<Sanitizes>(in[0] + i);
        const Vec4 right = gain * limiterInputs<Sanitizes>(in[1] + i);
        left.storeUnaligned(out[0] + i);
        right.storeUnaligned(out[1] + i);
    }
    for (; i < n; ++i) {
        const float left = g * limiterInput<Sanitizes>(in[0][i]);
        const float right = g * limiterInput<Sanitizes>(in[1][i]);
        out[0][i] = left;
        out[1][i] = right;
    }
    return true;
}

bool VaneLimiter::passQuietSanitizedBlockAvx(const float* const* in, float** out, int n, float g, float threshold)
{
    const __m256 gain = _mm256_set1_ps(g);
    const __m256 bound = _mm256_set1_ps(threshold);
    // -0.0f has only the sign bit set, so andnot with it gives the absolute value.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    // The largest multiple of 8 within n: 21 frames give 16 in vectors and 5 in the scalar tail.
    const int eights = n & ~7;
    for (int i = 0; i < eights; i += 8) {
        const __m256 peak = _mm256_max_ps(_mm256_andnot_ps(sign, _mm256_mul_ps(gain, _mm256_loadu_ps(in[0] + i))),
                                          _mm256_andnot_ps(sign, _mm256_mul_ps(gain, _mm256_loadu_ps(in[1] + i))));
        if (_mm256_movemask_ps(_mm256_cmp_ps(peak, bound, _CMP_GT_OQ)) != 0)
            return false;
    }
    for (int j = eights; j < n; ++j) {
        if (std::fabs(g * in[0][j]) > threshold || std::fabs(g * in[1][j]) > threshold)
            return false;
    }
    // Both channels' frames are read before theirs are written.
    for (int i = 0; i < eights; i += 8) {
        const __m256 left = _mm256_mul_ps(gain, _mm256_loadu_ps(in[0] + i));
        const __m256 right = _mm256_mul_ps(gain, _mm256_loadu_ps(in[1] + i));
        _mm256_storeu_ps(out[0] + i, left);
        _mm256_storeu_ps(out[1] + i, right);
    }
    for (int i = eights; i < n; ++i) {
        const float left = g * in[0][i];
        const float right = g * in[1][i];
        out[0][i] = left;
        out[1][i] = right;
    }
    return true;
}

template <bool Sanitizes>
bool VaneLimiter::passQuiet(const float* const* in, float** out, int n, float g, float threshold)
{
    if constexpr (!Sanitizes) {
        // Asked at run time, since a processor without AVX would fault on the function's
        // instructions.
        if (CpuFeatures::hasAvx())
            return passQuietSanitizedBlockAvx(in, out, n, g, threshold);
    }
    return passQuietBlock<Sanitizes>(in, out, n, g, threshold);
}

void VaneLimiter::onControlRate()
{
    // Taken before the tick, so that a new ramp duration or a resume already counts for it.
    takeRequests();
    m_aRamp.tick();
    // The release factor is loaded once, at the tick that finds 0; the counter then rests at -1. A
    // hold of 3 passes three ticks (3, 2, 1) and recovery starts at the fourth. A release factor
    // set during the recovery waits for the next time the counter reaches 0.
    if (m_iHoldCounter == 0)
        m_fRecoveryMultiplier = loadRelaxed(m_fReleaseFactor);
    if (m_iHoldCounter >= 0)
        --m_iHoldCounter;
}

} // namespace QZ::DSP
