#include "dsp/src/NoiseReduction_DSP.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/RampClock_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"
#include "dsp/src/SmallFloor_DSP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

namespace QZ::DSP {

namespace {

// Added to every stored state so that decaying values stay normal numbers.
constexpr float c_fStateOffset = 1e-18f;

// log2 from the bits of a float (x >= 0): exponent plus a quadratic in the
// mantissa m - 1; 0 gives -127.
float reductionLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFFu) - 127;
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    const float f = m - 1.0f;
    return static_cast<float>(exponent) + f * (1.34625f - 0.346247f * f);
}

// The hiss band's level in units of 20 dB, 0.30103 log2|h|, plus an offset,
// its log2 as reductionLog2's in a shorter order: with e the exponent and m
// the mantissa in 1..2, reductionLog2 is e + 1.34625 (m - 1) - 0.346247
// (m - 1)^2, here formed as (0.30103 e + offset) + (0.30103 x 2.038744 m -
// 0.30103 x 0.346247 m^2), the constant term in the offset
// (c_fHissLevelConstant). The vector frames form the same operations.
constexpr float c_fLog2ToTwentyDb = 0.30103f;
constexpr float c_fHissLevelLinear = c_fLog2ToTwentyDb * (1.34625f + 2.0f * 0.346247f);
constexpr float c_fHissLevelSquare = c_fLog2ToTwentyDb * 0.346247f;
constexpr float c_fHissLevelConstant = c_fLog2ToTwentyDb * (1.34625f + 0.346247f);

float hissBandLevel(float h, float offset)
{
    uint32_t bits;
    std::memcpy(&bits, &h, sizeof bits);
    bits &= 0x7FFFFFFFu;
    const float exponent = static_cast<float>(static_cast<int32_t>(bits >> 23) - 127);
    const uint32_t mantissaBits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    return (exponent * c_fLog2ToTwentyDb + offset) + (m * c_fHissLevelLinear - (m * m) * c_fHissLevelSquare);
}

// floor(x), exact under every rounding mode: the short floor over the
// range of the powers of two below, the library's outside it.
struct ShortFloor {
    static float floor(float x) { return x >= -126.0f && x < 128.0f ? smallFloor(x) : std::floor(x); }
};

// The same floor in one SSE4.1 instruction (roundss, which the compiler
// gives the library's floor where it may use SSE4.1): shorter on the frame's
// gain recursion. Only for code compiled for SSE4.1.
struct RoundFloor {
    [[gnu::target("sse4.1")]] static float floor(float x) { return std::floor(x); }
};

// 2^n for a whole n from -126 up, held at 2^127 above.
inline float powerOfTwo(float n)
{
    const int32_t e = n > 127.0f ? 127 : static_cast<int32_t>(n);
    const uint32_t powerBits = static_cast<uint32_t>(e + 127) << 23;
    float power;
    std::memcpy(&power, &powerBits, sizeof power);
    return power;
}

// 2^y from the nearest integer n (written into the exponent field) and a
// quadratic in the rest. Outside the range of normal floats the power is
// held at its ends: 0 below 2^-126, 2^127 above.
float reductionExp2(float y)
{
    const float n = ShortFloor::floor(y + 0.5f);
    const float f = y - n;
    if (!(n >= -126.0f))
        return 0.0f;
    return powerOfTwo(n) * (1.0f + f * (0.708f + 0.248f * f));
}

// g x 2^(y - 1/2), the same power as above in a shorter order for a
// recursion that runs through y and g: the half is already in y, so the
// floor of y gives the nearest integer n of y - 1/2 and f = y - n lies in
// 0..1, where the quadratic reads 0.708 + 0.46 f + 0.248 f^2. g multiplies
// into the quadratic while the exponent bits are formed, and the power of
// two comes last.
template <class Floor>
float gainTimesHalvedExp2(float g, float y)
{
    const float n = Floor::floor(y);
    const float f = y - n;
    const float scaled = g * 0.708f + (g * f) * (0.46f + 0.248f * f);
    if (!(n >= -126.0f))
        return 0.0f;
    return scaled * powerOfTwo(n);
}

// One step of the hiss band's three high-passes held in one vector, each
// stage a frame behind the one before (see runStretchAvx): h = u - y,
// y = (y + h c) + offset in every lane, the scalar stage's operations in its
// order. The lanes set in Kept keep their states (stages that have no frame
// in this step). Returns the stages' outputs h.
template <int Kept>
[[gnu::target("avx")]] inline __m128 hissStagesStep(__m128& stages, __m128 u, __m128 coefficient, __m128 offset)
{
    const __m128 h = _mm_sub_ps(u, stages);
    const __m128 next = _mm_add_ps(_mm_add_ps(stages, _mm_mul_ps(h, coefficient)), offset);
    if constexpr (Kept == 0)
        stages = next;
    else
        stages = _mm_blend_ps(next, stages, Kept);
    return h;
}

// A per-sample first-order coefficient omega / fs (omega = 2 pi f), at most
// 1: above 1 the stage would ring, above 2 it would grow without bound
// (sample rates below 2 pi f).
float reductionCoefficient(float omega, float fs)
{
    return fs > 0.0f ? OnePole::coeff(omega / fs, 1.0f) : 0.0f;
}

// Every sample has the bits of the first.
bool isSteady(const float* samples, int n)
{
    uint32_t first;
    std::memcpy(&first, samples, sizeof first);
    for (int i = 1; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        if (bits != first)
            return false;
    }
    return true;
}

} // namespace

// --- The core ---

void NoiseReduction::NoiseReduction_Core::processEventInFilterOn()
{
    filterOn = filterOnInput;
    if (filterOn > 0.0f && filterOnPrevious <= 0.0f) {
        hissLowPassL = 0.0f;
        hissLowPassR = 0.0f;
        hissStage[0] = hissStage[1] = hissStage[2] = 0.0f;
        hissEnvelope = 0.0f;
    }
    filterOnPrevious = filterOn;
}

void NoiseReduction::NoiseReduction_Core::endInit()
{
    detectorCoefficient = reductionCoefficient(1960.35f, fs);
    hissCoefficient = reductionCoefficient(12566.4f, fs);
    const float cutoffFactor = fs > 0.0f ? 6.28319f / fs : 0.0f;
    cutoffBase = 1000.0f * cutoffFactor;
    cutoffSlope = 9500.0f * cutoffFactor;
    hissEnvelopeDecay = fs > 0.0f ? reductionExp2(-2.22222f * 1.4427f / fs) : 0.0f;
}

// Once a buffer, before its frames: the release factor stays within a
// buffer.
NoiseReduction::NoiseReduction_Core::ReleaseExponent NoiseReduction::NoiseReduction_Core::releaseExponent() const
{
    const float releaseLog2 = reductionLog2(releaseFactor);
    return {0.1f * releaseLog2 + 0.5f, 9.9f * releaseLog2};
}

template <class Floor>
inline void NoiseReduction::NoiseReduction_Core::processFrame(ReleaseExponent release)
{
    // Detector: the first-order high-passed level (corner about 312 Hz)
    // relative to the threshold.
    const float highL = OnePole::highPass(detectorL, inL, detectorCoefficient);
    const float highR = OnePole::highPass(detectorR, inR, detectorCoefficient);
    detectorL += c_fStateOffset;
    detectorR += c_fStateOffset;
    const float x = std::max(std::fabs(highL), std::fabs(highR)) * thresholdFactor;

    // Adaptive release, about g x k^(0.1 + 9.9 lag): ten times slower than
    // the envelope without lag, up to ten times faster with it, growing
    // during an opening.
    const float q = gainTimesHalvedExp2<Floor>(smoothedGain, release.base + release.slope * lag);

    float yL = inL;
    float yR = inR;
    if (filterOn > 0.0f) {
        // Twice the mid signal through three first-order high-passes at
        // 2 kHz (the stages hold twice the mid's states, so their offset is
        // doubled too: the same values scaled by 2, one product fewer).
        float h = inL + inR;
        for (float& stage : hissStage) {
            h = OnePole::highPass(stage, h, hissCoefficient);
            stage += 2.0f * c_fStateOffset;
        }
        // The hiss band's level against the hiss threshold, in units of
        // 20 dB, plus 2 (the offset holds the 2, the threshold and the
        // doubled band's 20 log10 2): the envelope's lower bound is 2 + the
        // level below the threshold, 2 above it.
        const float lowest = std::min(hissBandLevel(h, hissLevelOffset), 2.0f);
        const float envelopeNow = std::max(hissEnvelope * hissEnvelopeDecay, lowest);
        hissEnvelope = envelopeNow + c_fStateOffset;
        const float b = std::min(envelopeNow * cutoffSlope + cutoffBase, 1.0f);
        yR = OnePole::lowPass(hissLowPassR, inR, b);
        yL = OnePole::lowPass(hissLowPassL, inL, b);
        hissLowPassR += c_fStateOffset;
        hissLowPassL += c_fStateOffset;
    }

    // The gain rises towards the envelope by at most 0.002 a frame, and
    // falls with the release; never above full gain.
    const float env = std::max(std::min(1.0f, x), envelope * releaseFactor);
    const float g = std::min(std::max(q, env), std::min(q + 0.002f, 1.0f));
    envelope = env + c_fStateOffset;
    smoothedGain = g;
    lag = g - env;

    // One, two and three orders of expansion below 1, 0.5 and 0.25.
    float G;
    if (g <= 1e-10f)
        G = 0.0f;
    else if (g >= 0.5f)
        G = g;
    else if (g >= 0.25f)
        G = 2.0f * g * g;
    else
        G = 8.0f * g * g * g;
    gain = G;
    outL = yL * G;
    outR = yR * G;
}

// --- The kernel ---

bool NoiseReduction::init()
{
    m_aRequests.clear();
    m_aRate.clear();
    m_fThreshold = 0.0f;
    m_fRelease = 0.0f;
    m_fHissFilter = 0.0f;
    m_iLearnCountdown = -1;
    m_iLearnTicks = 0;
    m_bLearning = false;
    m_bThresholdChanged = false;
    m_aCore = NoiseReduction_Core{};
    m_aCore.fs = m_fSampleRate;
    m_aCore.endInit();
    m_fShownGain = 0.0f;
    return EffectBase::init();
}

void NoiseReduction::updateRateDependantValues()
{
    m_aRate.post({m_fSampleRate, m_iControlPeriod});
    // Half a second of learning; at least one tick, like every length.
    storeRelaxed(m_iLearnTicks, RampClock::ticksFor(0.5, m_fSampleRate, m_iControlPeriod));
}

float NoiseReduction::releaseFactorFor(float x, float fs)
{
    const float releaseMs = 800.0f * ExpTable::getGainFromDB(24.0f * x - 12.0f);
    // The detector falls by 75 dB in releaseMs: k = 10^(-75 / (20 releaseMs fs / 1000)).
    return ExpTable::getValue(-747433.8f / (releaseMs * fs) + 1200.0f);
}

void NoiseReduction::setParamThreshold(float x)
{
    if (isLearning())
        return;
    storeRelaxed(m_fThreshold, x);
    storeRelaxed(m_bThresholdChanged, false);
    m_aRequests.post(kThresholds);
}

void NoiseReduction::setParamRelease(float x)
{
    storeRelaxed(m_fRelease, x);
    storeRelaxed(m_fRequestedRelease, releaseFactorFor(x, m_fSampleRate));
    m_aRequests.post(kRelease);
}

void NoiseReduction::setParamHissFilter(float x)
{
    storeRelaxed(m_fHissFilter, x);
    m_aRequests.post(kThresholds);
}

void NoiseReduction::setParamLearn()
{
    storeRelaxed(m_bThresholdChanged, false);
    m_aRequests.post(kLearn);
}

float NoiseReduction::getParamThreshold()
{
    storeRelaxed(m_bThresholdChanged, false);
    return loadRelaxed(m_fThreshold);
}

bool NoiseReduction::isLearning() const
{
    return loadRelaxed(m_bLearning) || m_aRequests.isPending(kLearn);
}

void NoiseReduction::applyThresholds(NoiseReduction_Core& core, float t)
{
    const float h = loadRelaxed(m_fHissFilter);
    core.thresholdFactor = ExpTable::getGainFromDB(80.0f - 90.0f * t);
    m_fLearnLevel = 1.0f / core.thresholdFactor;
    const float hissThreshold = (90.0f * t - 80.0f + 40.0f * h) * 0.05f;
    // 2 above the level, the doubled band's 20 log10 2 off it.
    core.hissLevelOffset = (2.0f - c_fLog2ToTwentyDb - c_fHissLevelConstant) - hissThreshold;
    core.filterOnInput = h;
    core.processEventInFilterOn();
}

void NoiseReduction::takeRequests()
{
    KernelRate rate;
    if (m_aRate.isPosted() && m_aRate.take(rate)) {
        m_aCore = NoiseReduction_Core{};
        m_aCore.fs = rate.sampleRate;
        m_aCore.endInit();
        applyThresholds(m_aCore, loadRelaxed(m_fThreshold));
        m_aCore.releaseFactor = releaseFactorFor(loadRelaxed(m_fRelease), m_aCore.fs);
        storeRelaxed(m_fShownGain, 0.0f);
    }
    const uint32_t requests = m_aRequests.take();
    if (requests & kThresholds)
        applyThresholds(m_aCore, loadRelaxed(m_fThreshold));
    if (requests & kRelease)
        m_aCore.releaseFactor = loadRelaxed(m_fRequestedRelease);
    if (requests & kLearn) {
        storeRelaxed(m_bLearning, true);
        storeRelaxed(m_fThreshold, 0.0f);
        m_iLearnCountdown = loadRelaxed(m_iLearnTicks);
        m_fLearnLevel = ExpTable::getGainFromDB(-80.0f);
    }
}

void NoiseReduction::onControlRate()
{
    takeRequests();
    if (m_iLearnCountdown == 0) {
        // Learning on silence leaves t at 0: apply it, so that the value
        // shown and the thresholds in force agree.
        applyThresholds(m_aCore, loadRelaxed(m_fThreshold));
        storeRelaxed(m_bLearning, false);
        storeRelaxed(m_bThresholdChanged, true);
    }
    if (m_iLearnCountdown >= 0)
        --m_iLearnCountdown;
}

void NoiseReduction::learnFrom(NoiseReduction_Core& core, float inL, float inR)
{
    const float peak = 4.0f * std::max(std::fabs(inL), std::fabs(inR));
    if (!(peak > m_fLearnLevel))
        return;
    // 12 dB above the peak: t = (20 log10(4 x peak) + 80) / 90, within 0..1.
    const float t = std::clamp((std::log(peak) * 8.68588924f + 80.0f) * 0.0111111114f, 0.0f, 1.0f);
    storeRelaxed(m_fThreshold, t);
    applyThresholds(core, t);
}

// Over a stretch that starts with the states below in range, the gain stays
// within 0..1 and the envelope within 0..1 (the release factor is at most 1,
// the detector's level at least 0; where the processor rounds upwards, the
// envelope's offset can carry it a few steps of 2^-23 above 1 within a
// stretch). The lag, their difference, stays within -2..2, and the release
// exponent base + slope x lag between base - 2 |slope| and base + 2 |slope|
// (rounding is monotone, in every mode, and the product by 2 exact). Where
// both lie in 0..1, excluding the ends (for every release at every rate
// above about 2.5 kHz), its floor is 0, the fraction the exponent itself
// and the power of two 1: the gain's recursion can leave the floor, the
// subtraction and the product by the power out with the same bits. A state
// outside those ranges (or a NaN) keeps the whole recursion.
bool NoiseReduction::exponentFloorIsZero(const NoiseReduction_Core& core,
                                         NoiseReduction_Core::ReleaseExponent release)
{
    const float reach = 2.0f * std::fabs(release.slope);
    return core.releaseFactor >= 0.0f && core.releaseFactor <= 1.0f && core.thresholdFactor >= 0.0f &&
           core.envelope >= 0.0f && core.envelope <= 1.0f && core.smoothedGain >= 0.0f &&
           core.smoothedGain <= 1.0f && core.lag >= -1.0f && core.lag <= 1.0f && release.base - reach > 0.0f &&
           release.base + reach < 1.0f;
}

template <class Floor>
inline void NoiseReduction::frame(NoiseReduction_Core& core, bool learning,
                                  NoiseReduction_Core::ReleaseExponent release, float inL, float inR, float& outL,
                                  float& outR)
{
    if (learning)
        learnFrom(core, inL, inR);
    core.inL = inL;
    core.inR = inR;
    core.template processFrame<Floor>(release);
    outL = core.outL;
    outR = core.outR;
}

// The frame of processFrame with the hiss filter on, its states in
// registers over a stretch, the left and right states of the detector in
// one vector and those of the hiss low-pass in another: both are
// y += (u - y) c, so one vector step does a pair with the same operations in
// the same order (the detector takes u - y as its output, the low-pass the
// new y). The two pairs stay apart so that the detector, and through it the
// gain of the next frame, does not wait for the low-pass's coefficient at
// the end of the hiss band's long chain. The hiss band's three high-passes
// (one coefficient, the same operations) run in one vector too, each stage
// a frame behind the one before: a step's lanes are [stage 2 of frame k - 2,
// stage 1 of frame k - 1, stage 0 of frame k], and the next step's inputs
// are its outputs moved down a lane with the mid of frame k + 1 in lane 2.
// The band of frame k comes out in lane 0 two steps later, so the rest of
// frame k runs then; the stretch's first two steps only fill the stages and
// its last two drain them, the lanes without a frame keeping their states,
// so the states are the three stages' own at the stretch's ends. Every other
// step is the scalar one, the log2's and the power's bits formed in vector
// registers; the compares keep std::min's and std::max's operand order (a
// NaN and -0 choose as there).
// Not inlined: one copy serves the sanitizing and the sanitized buffers. The
// compiler gave the two inlined copies their registers apart, and the
// sanitized one (Audio In's) kept six of the states on the stack.
template <bool WholeOctave>
[[gnu::target("avx"), gnu::noinline]] void NoiseReduction::runStretchAvx(NoiseReduction_Core& core,
                                                                         NoiseReduction_Core::ReleaseExponent release,
                                                                         const float* inL, const float* inR,
                                                                         float* outL, float* outR, int n)
{
    const auto ss = [](float v) { return _mm_set_ss(v); };
    const __m128 offset = _mm_set1_ps(c_fStateOffset);
    const __m128 stageOffset = _mm_set1_ps(2.0f * c_fStateOffset);
    const __m128 one = ss(1.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 detectorCoefficients = _mm_set1_ps(core.detectorCoefficient);
    const __m128 hissCoefficient = _mm_set1_ps(core.hissCoefficient);
    const __m128 thresholdFactor = ss(core.thresholdFactor);
    const __m128 hissLevelOffset = ss(core.hissLevelOffset);
    const __m128 hissEnvelopeDecay = ss(core.hissEnvelopeDecay);
    const __m128 cutoffBase = ss(core.cutoffBase);
    const __m128 cutoffSlope = ss(core.cutoffSlope);
    const __m128 releaseFactor = ss(core.releaseFactor);
    const __m128 releaseBase = ss(release.base);
    const __m128 releaseSlope = ss(release.slope);
    // Pairs in lanes 0 and 1 (lanes 2 and 3 zero, unread), formed from two
    // scalars: a set of four lanes would clear the upper half with a vmovq
    // from a high register, whose encoding callgrind's decoder does not know.
    const auto pair = [&](float a, float b) { return _mm_unpacklo_ps(ss(a), ss(b)); };
    __m128 detector = pair(core.detectorL, core.detectorR);
    __m128 lowPass = pair(core.hissLowPassL, core.hissLowPassR);
    // Stages 2, 1 and 0 in lanes 0, 1 and 2; lane 3 runs a spare stage on
    // the mid, never read.
    __m128 stages = _mm_movelh_ps(pair(core.hissStage[2], core.hissStage[1]), ss(core.hissStage[0]));
    __m128 hissEnvelope = ss(core.hissEnvelope);
    __m128 envelope = ss(core.envelope);
    __m128 smoothedGain = ss(core.smoothedGain);
    __m128 lag = ss(core.lag);
    float G = core.gain;
    __m128 lastIn = pair(core.inL, core.inR);
    __m128 lastOut = pair(core.outL, core.outR);

    // Twice the mid signal of frame k, and the stages' next inputs: the
    // outputs of stages 0 and 1 down a lane, the mid in lane 2.
    const auto mid = [&](int k) { return _mm_add_ss(_mm_load_ss(inL + k), _mm_load_ss(inR + k)); };
    const auto stagesInput = [](__m128 outputs, __m128 m) {
        return _mm_shuffle_ps(outputs, m, _MM_SHUFFLE(0, 0, 2, 1));
    };

    // Frame k but its hiss stages, whose output h3 is lane 0 of band. It
    // reads its input again, through pointers that the compiler does not
    // know to be inL and inR (the empty statements): knowing, it would keep
    // the mid's loads of two frames before in registers, with more copies
    // than the loads.
    const float* finishL = inL;
    const float* finishR = inR;
    asm("" : "+r"(finishL), "+r"(finishR));
    const auto finishFrame = [&](int k, __m128 band) __attribute__((target("avx"))) {
        const __m128 left = _mm_load_ss(finishL + k);
        const __m128 right = _mm_load_ss(finishR + k);
        lastIn = _mm_unpacklo_ps(left, right);
        const __m128 difference = _mm_sub_ps(lastIn, detector);

        // Detector.
        const __m128 level = _mm_and_ps(difference, absMask);
        const __m128 x = _mm_mul_ss(_mm_max_ss(_mm_movehdup_ps(level), level), thresholdFactor);

        // Adaptive release.
        const __m128 y = _mm_add_ss(_mm_mul_ss(lag, releaseSlope), releaseBase);
        const auto scaledBy = [&](__m128 f) {
            return _mm_add_ss(_mm_mul_ss(smoothedGain, ss(0.708f)),
                              _mm_mul_ss(_mm_mul_ss(smoothedGain, f), _mm_add_ss(_mm_mul_ss(f, ss(0.248f)), ss(0.46f))));
        };
        __m128 q = zero;
        if constexpr (WholeOctave) {
            // The floor is 0: the fraction is y itself, the power 1.
            q = scaledBy(y);
        } else {
            const __m128 floorY = _mm_round_ss(y, y, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
            const __m128 scaled = scaledBy(_mm_sub_ss(y, floorY));
            if (_mm_cvtss_f32(floorY) >= -126.0f) {
                const __m128i e = _mm_cvttps_epi32(_mm_min_ss(floorY, ss(127.0f)));
                q = _mm_mul_ss(scaled, _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(e, _mm_set1_epi32(127)), 23)));
            }
        }

        // The band's level plus 2 from the bits of |h3|, as hissBandLevel.
        const __m128i bits = _mm_castps_si128(_mm_and_ps(band, absMask));
        const __m128 exponent = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127)));
        const __m128 m =
            _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F800000)));
        const __m128 bandLevel =
            _mm_add_ss(_mm_add_ss(_mm_mul_ss(exponent, ss(c_fLog2ToTwentyDb)), hissLevelOffset),
                       _mm_sub_ss(_mm_mul_ss(m, ss(c_fHissLevelLinear)), _mm_mul_ss(_mm_mul_ss(m, m), ss(c_fHissLevelSquare))));
        const __m128 envelopeNow =
            _mm_max_ss(_mm_min_ss(ss(2.0f), bandLevel), _mm_mul_ss(hissEnvelope, hissEnvelopeDecay));
        hissEnvelope = _mm_add_ss(envelopeNow, offset);
        const __m128 b = _mm_min_ss(one, _mm_add_ss(_mm_mul_ss(envelopeNow, cutoffSlope), cutoffBase));

        // Both pairs' states: detector y += d c, low-pass y += (u - y) b.
        detector = _mm_add_ps(_mm_add_ps(detector, _mm_mul_ps(difference, detectorCoefficients)), offset);
        const __m128 filtered =
            _mm_add_ps(lowPass, _mm_mul_ps(_mm_sub_ps(lastIn, lowPass), _mm_shuffle_ps(b, b, 0)));
        lowPass = _mm_add_ps(filtered, offset);

        // The gain: at most 0.002 up a frame, down with the release.
        const __m128 env = _mm_max_ss(_mm_mul_ss(envelope, releaseFactor), _mm_min_ss(x, one));
        const __m128 rising = _mm_add_ss(q, ss(0.002f));
        if constexpr (WholeOctave) {
            // The least of the three as below, q + 0.002 taken last: it is
            // above 0, like 1, so the least is one value alone or equal
            // values of the same bits.
            smoothedGain = _mm_min_ss(rising, _mm_min_ss(one, _mm_max_ss(env, q)));
        } else {
            smoothedGain = _mm_min_ss(_mm_min_ss(one, rising), _mm_max_ss(env, q));
        }
        envelope = _mm_add_ss(env, offset);
        lag = _mm_sub_ss(smoothedGain, env);

        // The expansion's orders as processFrame's, the open gate tested
        // first (a gain of 0.5 or more is never below 1e-10).
        const float g = _mm_cvtss_f32(smoothedGain);
        if (g >= 0.5f)
            G = g;
        else if (g <= 1e-10f)
            G = 0.0f;
        else if (g >= 0.25f)
            G = 2.0f * g * g;
        else
            G = 8.0f * g * g * g;
        lastOut = _mm_mul_ps(filtered, _mm_set1_ps(G));
        _mm_store_ss(outL + k, lastOut);
        _mm_store_ss(outR + k, _mm_movehdup_ps(lastOut));
    };

    // Fill: stage 0 of frame 0 alone, then stages 0 and 1.
    __m128 band = hissStagesStep<0b0011>(stages, stagesInput(zero, mid(0)), hissCoefficient, stageOffset);
    if (n > 1) {
        band = hissStagesStep<0b0001>(stages, stagesInput(band, mid(1)), hissCoefficient, stageOffset);
        for (int k = 2; k < n; ++k) {
            band = hissStagesStep<0>(stages, stagesInput(band, mid(k)), hissCoefficient, stageOffset);
            finishFrame(k - 2, band);
        }
        // Drain: stages 1 and 2, then stage 2 alone.
        band = hissStagesStep<0b0100>(stages, stagesInput(band, band), hissCoefficient, stageOffset);
        finishFrame(n - 2, band);
    } else {
        // A stretch of one frame: stage 1 alone, then stage 2.
        band = hissStagesStep<0b0101>(stages, stagesInput(band, band), hissCoefficient, stageOffset);
    }
    band = hissStagesStep<0b0110>(stages, stagesInput(band, band), hissCoefficient, stageOffset);
    finishFrame(n - 1, band);

    alignas(16) float lanes[4];
    _mm_store_ps(lanes, detector);
    core.detectorL = lanes[0];
    core.detectorR = lanes[1];
    _mm_store_ps(lanes, lowPass);
    core.hissLowPassL = lanes[0];
    core.hissLowPassR = lanes[1];
    _mm_store_ps(lanes, stages);
    core.hissStage[0] = lanes[2];
    core.hissStage[1] = lanes[1];
    core.hissStage[2] = lanes[0];
    core.hissEnvelope = _mm_cvtss_f32(hissEnvelope);
    core.envelope = _mm_cvtss_f32(envelope);
    core.smoothedGain = _mm_cvtss_f32(smoothedGain);
    core.lag = _mm_cvtss_f32(lag);
    core.gain = G;
    _mm_store_ps(lanes, lastIn);
    core.inL = lanes[0];
    core.inR = lanes[1];
    _mm_store_ps(lanes, lastOut);
    core.outL = lanes[0];
    core.outR = lanes[1];
}

template <class Floor, bool Vector>
[[gnu::flatten]] void NoiseReduction::runFrames(NoiseReduction_Core& core, const float* const* in, float** out,
                                                int frames, bool sanitized)
{
    const bool learning = m_bLearning; // only the audio thread changes it
    // Learning changes the thresholds only: the release factor stays.
    const NoiseReduction_Core::ReleaseExponent release = core.releaseExponent();
    int i = 0;
    if (!learning && frames > 1 && isSteady(in[0], frames) && isSteady(in[1], frames)) {
        // At rest (the same input frame after frame, and a frame that
        // leaves every state as it found it) each frame repeats the one
        // before bit for bit: the first is computed, the others copied.
        NoiseReduction_Core local = core;
        frame<Floor>(local, learning, release, Sanitize::sample(in[0][0]), Sanitize::sample(in[1][0]), out[0][0],
                     out[1][0]);
        const bool settled = std::memcmp(&core, &local, sizeof local) == 0;
        core = local;
        if (settled) {
            std::fill_n(out[0] + 1, frames - 1, out[0][0]);
            std::fill_n(out[1] + 1, frames - 1, out[1][0]);
            return;
        }
        i = 1;
    }
    const auto stretch = [&](const float* left, const float* right, int start, int n) {
        if constexpr (Vector) {
            if (!learning && core.filterOn > 0.0f) {
                if (exponentFloorIsZero(core, release))
                    runStretchAvx<true>(core, release, left, right, out[0] + start, out[1] + start, n);
                else
                    runStretchAvx<false>(core, release, left, right, out[0] + start, out[1] + start, n);
                return;
            }
        }
        // A local copy: the output buffers cannot alias it, so its
        // coefficients are not read again after every output sample.
        NoiseReduction_Core local = core;
        for (int k = 0; k < n; ++k)
            frame<Floor>(local, learning, release, left[k], right[k], out[0][start + k], out[1][start + k]);
        core = local;
    };
    if (sanitized) {
        stretch(in[0] + i, in[1] + i, i, frames - i);
        return;
    }
    SanitizedStereo input;
    input.forStretches(in, i, frames, [&](int start, int n) { stretch(input.left(), input.right(), start, n); });
}

[[gnu::target("sse4.1"), gnu::flatten]] void NoiseReduction::runFramesSse41(NoiseReduction_Core& core,
                                                                             const float* const* in, float** out,
                                                                             int frames, bool sanitized)
{
    runFrames<RoundFloor, false>(core, in, out, frames, sanitized);
}

[[gnu::target("avx"), gnu::flatten]] void NoiseReduction::runFramesAvx(NoiseReduction_Core& core,
                                                                        const float* const* in, float** out,
                                                                        int frames, bool sanitized)
{
    runFrames<RoundFloor, true>(core, in, out, frames, sanitized);
}

void NoiseReduction::processSample(float inL, float inR, float& outL, float& outR)
{
    const float* in[2] = {&inL, &inR};
    float* out[2] = {&outL, &outR};
    processBuffer(in, out, 1);
}

void NoiseReduction::processBuffer(const float* const* in, float** out, int frames)
{
    runBuffer(in, out, frames, false);
}

void NoiseReduction::processSanitizedBuffer(const float* const* in, float** out, int frames)
{
    runBuffer(in, out, frames, true);
}

void NoiseReduction::runBuffer(const float* const* in, float** out, int frames, bool sanitized)
{
    if (frames <= 0)
        return;
    takeRequests();
    if (CpuFeatures::hasAvx())
        runFramesAvx(m_aCore, in, out, frames, sanitized);
    else if (CpuFeatures::hasSse41())
        runFramesSse41(m_aCore, in, out, frames, sanitized);
    else
        runFrames<ShortFloor, false>(m_aCore, in, out, frames, sanitized);
    storeRelaxed(m_fShownGain, m_aCore.gain);
}

} // namespace QZ::DSP
