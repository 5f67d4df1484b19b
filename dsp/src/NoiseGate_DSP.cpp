#include "dsp/src/NoiseGate_DSP.h"

#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <cmath>
#include <immintrin.h>

namespace QZ::DSP {

namespace {

// The release adds this to the gain every sample, so it settles at
// 1e-12 / (1 - release factor) and never becomes denormal.
constexpr float c_fGateFloorStep = 1e-12f;

// The threshold crossings of a steady block's first `end` frames (a multiple
// of eight), eight frames a vector in the AVX encoding: each lane's
// difference and its frame before as the four-lane loop of passSteadyBlock
// forms them (the same operations, the same compares). False at an upward
// crossing while releasing; else last and lastCrossing as that loop leaves
// them after those frames. Copies, the input goes to copyL and copyR as it
// is, as far as the frames read.
template <bool Copies>
[[gnu::target("avx")]] bool steadyCrossingsAvx(const float* inL, const float* inR, int end, float threshold,
                                               bool releasing, float& last, int& lastCrossing, float* copyL,
                                               float* copyR)
{
    const __m256 bound = _mm256_set1_ps(threshold);
    const __m256 zero = _mm256_setzero_ps();
    // The vector of the eight frames before (its top lane the difference
    // before the first frame), carried in a register.
    __m256 previous = _mm256_set1_ps(last);
    for (int i = 0; i < end; i += 8) {
        const __m256 rawL = _mm256_loadu_ps(inL + i);
        const __m256 rawR = _mm256_loadu_ps(inR + i);
        if constexpr (Copies) {
            _mm256_storeu_ps(copyL + i, rawL);
            _mm256_storeu_ps(copyR + i, rawR);
        }
        const __m256 l = Sanitize::eightLanes(rawL);
        const __m256 r = Sanitize::eightLanes(rawR);
        const __m256 difference = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(l, l), _mm256_mul_ps(r, r)), bound);
        // (last, d0, .., d6): the previous vector's high half below the low
        // half moved up, then each half's lanes one up with the lane below
        // them in front.
        const __m256 lowUp = _mm256_permute2f128_ps(difference, previous, 0x03); // (p4, .., p7, d0, .., d3)
        const __m256 pairs = _mm256_shuffle_ps(lowUp, difference, _MM_SHUFFLE(0, 0, 3, 3));
        const __m256 before = _mm256_shuffle_ps(pairs, difference, _MM_SHUFFLE(2, 1, 2, 0));
        const int crossing = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_mul_ps(difference, before), zero, _CMP_LT_OS));
        if (crossing != 0) {
            const int upward = crossing & _mm256_movemask_ps(_mm256_cmp_ps(difference, zero, _CMP_GT_OS));
            // An upward crossing while releasing starts the attack.
            if (upward != 0 && releasing)
                return false;
            const int lastLane = 31 - __builtin_clz(static_cast<unsigned>(crossing));
            lastCrossing = (upward >> lastLane) & 1 ? 1 : -1;
        }
        previous = difference;
    }
    const __m128 high = _mm256_extractf128_ps(previous, 1);
    last = _mm_cvtss_f32(_mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3)));
    return true;
}

} // namespace

bool NoiseGate::init()
{
    m_aRequests.clear();
    m_iHoldTicks = -1;
    m_fThreshold = 0.0f;
    m_fRequestedThreshold = 0.0f;
    m_bLearning = false;
    m_bThresholdChanged = false;
    m_iLearnCountdown = -1;
    m_iLearnTicks = 0;
    m_iAttackSamples = 1;
    m_fGain = 1.0f;
    m_fGainFactor = 1.0f;
    m_fGainStep = 0.0f;
    m_iState = eOpen;
    m_fPreviousDifference = -1.0f;
    m_iHoldCountdown = 0;
    m_iAttackCountdown = -1;
    return EffectBase::init();
}

void NoiseGate::resume()
{
    m_aRequests.post(kResume, kSuspend);
    // The base's flag, stored atomically: the lamp reads it on other threads.
    storeRelaxed(m_bSuspended, false);
}

void NoiseGate::suspend()
{
    m_aRequests.post(kSuspend, kResume);
    storeRelaxed(m_bSuspended, true);
}

void NoiseGate::updateRateDependantValues()
{
    // Half a second of learning; at least one tick, like every length.
    storeRelaxed(m_iLearnTicks, RampClock::ticksFor(0.5, m_fSampleRate, m_iControlPeriod));
}

void NoiseGate::setParamThreshold(float x)
{
    storeRelaxed(m_fRequestedThreshold, ExpTable::getGainFromDB(120.0f * x - 120.0f));
    storeRelaxed(m_bThresholdChanged, false);
    m_aRequests.post(kThreshold, kLearn);
}

void NoiseGate::setParamHold(float y)
{
    const float seconds = ExpTable::getGainFromDB(49.542423f * y - 20.0f);
    storeRelaxed(m_iHoldTicks, RampClock::ticksFor(seconds, m_fSampleRate, m_iControlPeriod));
}

void NoiseGate::setParamAttack(float a)
{
    const float seconds = ExpTable::getGainFromDB(80.0f * a - 80.0f);
    storeRelaxed(m_iAttackSamples, RampClock::ticksFor(seconds, m_fSampleRate, 1));
}

void NoiseGate::setParamRelease(float z)
{
    const float rate = ExpTable::getValue(1797.947f - 797.2627f * z);
    const float factor = 1.0f - rate / m_fSampleRate;
    storeRelaxed(m_fReleaseFactor, factor > 0.0f ? factor : 0.0f); // also for a rate of 0 (NaN)
    m_aRequests.post(kRelease);
}

void NoiseGate::setParamLearn()
{
    storeRelaxed(m_bThresholdChanged, false);
    m_aRequests.post(kLearn, kThreshold);
}

float NoiseGate::getParamThreshold()
{
    storeRelaxed(m_bThresholdChanged, false);
    return 1.0f + std::log10(loadRelaxed(m_fThreshold)) / 6.0f;
}

bool NoiseGate::isLearning() const
{
    return loadRelaxed(m_bLearning) || m_aRequests.isPending(kLearn);
}

float NoiseGate::displayGateLamp() const
{
    if (loadRelaxed(m_bSuspended))
        return 0.0f;
    const float gain = loadRelaxed(m_fGain);
    return gain >= 1.0f ? 0.0f : 1.0f - gain;
}

// inline: the block and the tick take it in, and a call finds nothing
// posted nearly always (code built position-independent does not inline a
// plain member).
inline void NoiseGate::takeRequests()
{
    if (const uint32_t requests = m_aRequests.take(); requests != 0)
        applyRequests(requests);
}

void NoiseGate::applyRequests(uint32_t requests)
{
    tFrameState s = loadFrameState();
    if (requests & kResume) {
        s.gainStep = 0.0f;
        s.state = eOpen;
        s.gain = 1.0f;
        s.gainFactor = 1.0f;
        s.previousDifference = -1.0f;
        s.holdCountdown = 0;
        s.attackCountdown = -1;
    }
    if (requests & kSuspend)
        s.state = eReleasing;
    if (requests & kThreshold) {
        s.threshold = loadRelaxed(m_fRequestedThreshold);
        s.learning = false;
    }
    if (requests & kLearn) {
        s.learning = true;
        s.threshold = ExpTable::getGainFromDB(-120.0f);
        s.holdCountdown = -1;
        m_iLearnCountdown = loadRelaxed(m_iLearnTicks);
        s.state = eReleasing;
        s.gainFactor = loadRelaxed(m_fReleaseFactor);
        s.gainStep = c_fGateFloorStep;
        s.attackCountdown = -1;
        s.previousDifference = -1.0f;
    }
    if ((requests & kRelease) && s.state == eReleasing)
        s.gainFactor = loadRelaxed(m_fReleaseFactor);
    storeFrameState(s);
}

// inline, as step() below.
inline NoiseGate::tFrameState NoiseGate::loadFrameState() const
{
    return tFrameState{loadRelaxed(m_fThreshold), m_fGainFactor, m_fGainStep, m_iState, m_fPreviousDifference,
                       m_iAttackCountdown, m_fGain, m_iHoldCountdown, loadRelaxed(m_bLearning)};
}

inline void NoiseGate::storeFrameState(const tFrameState& s)
{
    storeRelaxed(m_fThreshold, s.threshold);
    m_fGainFactor = s.gainFactor;
    m_fGainStep = s.gainStep;
    storeRelaxed(m_iState, s.state);
    m_fPreviousDifference = s.previousDifference;
    m_iAttackCountdown = s.attackCountdown;
    storeRelaxed(m_fGain, s.gain);
    m_iHoldCountdown = s.holdCountdown;
    storeRelaxed(m_bLearning, s.learning);
}

// inline: the buffer loop below takes it in (code built position-independent
// does not inline a plain member).
inline void NoiseGate::step(tFrameState& s, float inL, float inR, float& outL, float& outR) const
{
    const float power = inL * inL + inR * inR;
    const float difference = power - s.threshold;
    if (difference * s.previousDifference < 0.0f) {
        if (difference > 0.0f) {
            if (s.learning) {
                // Learning: the threshold moves 3 dB above the crossing power.
                s.threshold = 2.0f * power;
            } else {
                if (s.state == eReleasing) {
                    s.state = eAttacking;
                    s.gainFactor = 1.0f;
                    s.gainStep = (1.0f - s.gain) * (1.0f / static_cast<float>(loadRelaxed(m_iAttackSamples)));
                    s.attackCountdown = loadRelaxed(m_iAttackSamples);
                }
                s.holdCountdown = -1;
            }
        } else {
            s.holdCountdown = loadRelaxed(m_iHoldTicks);
        }
    }
    s.previousDifference = difference;
    if (s.attackCountdown == 0 && s.state == eAttacking) {
        s.state = eOpen;
        s.gainFactor = 1.0f;
        s.gainStep = 0.0f;
        s.gain = 1.0f;
    }
    s.gain = s.gain * s.gainFactor + s.gainStep;
    if (s.attackCountdown >= 0)
        --s.attackCountdown;
    outL = inL * s.gain;
    outR = inR * s.gain;
}

template <bool Gated>
bool NoiseGate::passSteadyBlock(tFrameState& s, const float* const* in, float** out, int frames) const
{
    if (s.learning || s.attackCountdown >= 0 || s.state == eAttacking ||
        !FloatBits::same(s.gain * s.gainFactor + s.gainStep, s.gain))
        return false;
    // The crossings, four frames at a time: the difference of each frame
    // against the one before (a sign change), as step() finds them.
    const Vec4 threshold(s.threshold);
    const Vec4 zero = Vec4::zero();
    float last = s.previousDifference;
    int lastCrossing = 0; // 1 upward, -1 downward
    int i = 0;
    if (CpuFeatures::hasAvx()) {
        const int eights = frames - frames % 8;
        if (!steadyCrossingsAvx<!Gated>(in[0], in[1], eights, s.threshold, s.state == eReleasing, last,
                                        lastCrossing, out[0], out[1]))
            return false;
        i = eights;
    }
    for (; i + 4 <= frames; i += 4) {
        const Vec4 rawL = Vec4::loadUnaligned(in[0] + i);
        const Vec4 rawR = Vec4::loadUnaligned(in[1] + i);
        if constexpr (!Gated) {
            rawL.storeUnaligned(out[0] + i);
            rawR.storeUnaligned(out[1] + i);
        }
        const Vec4 l = Sanitize::lanes(rawL);
        const Vec4 r = Sanitize::lanes(rawR);
        const Vec4 difference = (l * l + r * r) - threshold;
        const Vec4 before = _mm_move_ss(Vec4::shuffle<0, 0, 1, 2>(difference), _mm_set_ss(last));
        const int crossing = Vec4::moveMask(Vec4::cmpLess(difference * before, zero));
        if (crossing != 0) {
            const int upward = crossing & Vec4::moveMask(Vec4::cmpGreater(difference, zero));
            // An upward crossing while releasing starts the attack.
            if (upward != 0 && s.state == eReleasing)
                return false;
            const int lastLane = 31 - __builtin_clz(static_cast<unsigned>(crossing));
            lastCrossing = (upward >> lastLane) & 1 ? 1 : -1;
        }
        last = Vec4::splat<3>(difference).first();
    }
    for (int j = i; j < frames; ++j) {
        const float rawL = in[0][j];
        const float rawR = in[1][j];
        if constexpr (!Gated) {
            out[0][j] = rawL;
            out[1][j] = rawR;
        }
        const float l = Sanitize::sample(rawL);
        const float r = Sanitize::sample(rawR);
        const float difference = l * l + r * r - s.threshold;
        if (difference * last < 0.0f) {
            if (difference > 0.0f && s.state == eReleasing)
                return false;
            lastCrossing = difference > 0.0f ? 1 : -1;
        }
        last = difference;
    }
    // Both channels' frames are read before theirs are written, as frame by
    // frame: the output may be either input's buffer.
    const Vec4 gain(s.gain);
    for (i = 0; Gated && i + 4 <= frames; i += 4) {
        const Vec4 l = Sanitize::lanes(Vec4::loadUnaligned(in[0] + i)) * gain;
        const Vec4 r = Sanitize::lanes(Vec4::loadUnaligned(in[1] + i)) * gain;
        l.storeUnaligned(out[0] + i);
        r.storeUnaligned(out[1] + i);
    }
    for (; Gated && i < frames; ++i) {
        const float l = Sanitize::sample(in[0][i]) * s.gain;
        const float r = Sanitize::sample(in[1][i]) * s.gain;
        out[0][i] = l;
        out[1][i] = r;
    }
    s.previousDifference = last;
    if (lastCrossing > 0)
        s.holdCountdown = -1;
    else if (lastCrossing < 0)
        s.holdCountdown = loadRelaxed(m_iHoldTicks);
    return true;
}

void NoiseGate::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

template <bool Gated>
inline void NoiseGate::runBuffer(const float* const* in, float** out, int frames)
{
    if (frames <= 0)
        return;
    takeRequests();
    tFrameState s = loadFrameState();
    if (passSteadyBlock<Gated>(s, in, out, frames)) {
        storeFrameState(s);
        return;
    }
    const float* inL = in[0];
    const float* inR = in[1];
    float ignoredL = 0.0f;
    float ignoredR = 0.0f;
    for (int i = 0; i < frames; ++i) {
        const float rawL = inL[i];
        const float rawR = inR[i];
        if constexpr (!Gated) {
            out[0][i] = rawL;
            out[1][i] = rawR;
        }
        float& outL = Gated ? out[0][i] : ignoredL;
        float& outR = Gated ? out[1][i] : ignoredR;
        step(s, Sanitize::sample(rawL), Sanitize::sample(rawR), outL, outR);
    }
    storeFrameState(s);
}

[[gnu::flatten]] void NoiseGate::processBuffer(const float* const* in, float** out, int frames)
{
    runBuffer<true>(in, out, frames);
}

[[gnu::flatten]] void NoiseGate::followBuffer(const float* const* in, float** copy, int frames)
{
    runBuffer<false>(in, copy, frames);
}

void NoiseGate::onControlRate()
{
    takeRequests();
    if (m_iHoldCountdown == 0) {
        storeRelaxed(m_iState, static_cast<int32_t>(eReleasing));
        m_fGainStep = c_fGateFloorStep;
        m_fGainFactor = loadRelaxed(m_fReleaseFactor);
        m_iAttackCountdown = -1;
    }
    if (m_iHoldCountdown >= 0)
        --m_iHoldCountdown;
    if (m_iLearnCountdown == 0) {
        storeRelaxed(m_bLearning, false);
        storeRelaxed(m_bThresholdChanged, true);
    }
    if (m_iLearnCountdown >= 0)
        --m_iLearnCountdown;
}

} // namespace QZ::DSP
