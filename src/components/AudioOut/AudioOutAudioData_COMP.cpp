#include "src/components/AudioOut/AudioOutAudioData_COMP.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FloatBits_DSP.h"
#include "dsp/src/FrameQuad_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/Component_COMP.h"
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"
#include "src/components/PresetVolume/PresetVolumeComponentAudioData_COMP.h"
#include "src/database/Database_DB.h"
#include "src/database/RackBlocker_AUDIO.h"
#include "src/database/Rack_DB.h"
#include "src/database/SoundDatabase_DB.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace QZ::VANE::COMP {

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

namespace {

// 1/81: the linear value of the law's bottom (-38.1697 dB), subtracted ...
constexpr float kMasterFloor = 0.012345679f;
// ... and 10^(6/20) / (10^(6/20) - 1/81), so that the top stays +6 dB.
constexpr float kMasterScale = 1.0062261f;

// Without the limiter the host's samples are clipped to +-1.
constexpr float kAudioOutClip = 1.0f;

// The host never receives more than +12 dBFS, whatever the limiter makes of
// a burst it cannot follow.
constexpr float kHostCeiling = 3.9810717f;

// in clamped to +-bound into out (in == out allowed), as std::clamp gives
// it, four samples at a time: max(-bound, x) and then min(bound, .) pass a
// NaN on, as std::clamp's comparisons do.
void clampInto(const float* in, float* out, int frames, float bound)
{
    using QZ::DSP::Vec4;
    const __m128 hi = _mm_set1_ps(bound);
    const __m128 lo = _mm_set1_ps(-bound);
    int n = 0;
    for (; n + 4 <= frames; n += 4)
        Vec4(_mm_min_ps(hi, _mm_max_ps(lo, Vec4::loadUnaligned(in + n).get()))).storeUnaligned(out + n);
    for (; n < frames; ++n)
        out[n] = std::clamp(in[n], -bound, bound);
}

// The rack's pair and the click bus (either may be null) of a block.
struct QuadFeed {
    const float* in0;
    const float* in1;
    const float* click0;
    const float* click1;
};

// The four held samples (sanitized, at the master gain) of frames n..n+3
// into held, the peaks raised by them; Resting leaves out the gain's ramp
// (the same bits while it rests).
template <bool Resting>
inline void holdQuad(const QuadFeed& feed, int n, float g0, float inc, float (*held)[AudioOutAudioData::kMaxFrames],
                     QZ::DSP::Vec4& peaks0, QZ::DSP::Vec4& peaks1)
{
    using QZ::DSP::Vec4;
    const Vec4 g = Resting ? Vec4(g0) : Vec4(g0) + QZ::DSP::FrameQuad::indices(n) * Vec4(inc);
    const Vec4 click0 = feed.click0 != nullptr ? Vec4::loadUnaligned(feed.click0 + n) : Vec4::zero();
    const Vec4 click1 = feed.click1 != nullptr ? Vec4::loadUnaligned(feed.click1 + n) : Vec4::zero();
    const Vec4 h0 = QZ::DSP::Sanitize::lanes((Vec4::loadUnaligned(feed.in0 + n) + click0) * g);
    const Vec4 h1 = QZ::DSP::Sanitize::lanes((Vec4::loadUnaligned(feed.in1 + n) + click1) * g);
    peaks0 = Vec4::max(Vec4::abs(h0), peaks0);
    peaks1 = Vec4::max(Vec4::abs(h1), peaks1);
    h0.store(held[0] + n);
    h1.store(held[1] + n);
}

// The held samples of the block's first quads frames, and the peaks raised
// by them.
template <bool Resting>
void holdQuads(const QuadFeed& feed, int quads, float g0, float inc, float (*held)[AudioOutAudioData::kMaxFrames],
               float& peak0, float& peak1)
{
    using QZ::DSP::Vec4;
    Vec4 peaks0 = Vec4::zero();
    Vec4 peaks1 = Vec4::zero();
    for (int n = 0; n < quads; n += 4)
        holdQuad<Resting>(feed, n, g0, inc, held, peaks0, peaks1);
    peak0 = std::max(peak0, QZ::DSP::FrameQuad::maximum(peaks0));
    peak1 = std::max(peak1, QZ::DSP::FrameQuad::maximum(peaks1));
}

// Eight held samples of one channel from frame n at the gains g.
[[gnu::target("avx")]] inline __m256 heldEightAvx(const float* in, const float* click, int n, __m256 g)
{
    const __m256 clicks = click != nullptr ? _mm256_loadu_ps(click + n) : _mm256_setzero_ps();
    return QZ::DSP::Sanitize::eightLanes(_mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(in + n), clicks), g));
}

// holdQuads in the AVX encoding, eight frames per vector (the same
// operations per frame, so the same bits), a last quad as there.
template <bool Resting>
[[gnu::target("avx")]] void holdQuadsAvx(const QuadFeed& feed, int quads, float g0, float inc,
                                         float (*held)[AudioOutAudioData::kMaxFrames], float& peak0, float& peak1)
{
    using QZ::DSP::Vec4;
    const __m256 gainStart = _mm256_set1_ps(g0);
    const __m256 gainSteps = _mm256_set1_ps(inc);
    const __m256 lanes = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 peaks0 = _mm256_setzero_ps();
    __m256 peaks1 = _mm256_setzero_ps();
    const int eights = quads & ~7;
    for (int n = 0; n < eights; n += 8) {
        const __m256 g = Resting ? gainStart
                                 : _mm256_add_ps(gainStart, _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(float(n)), lanes),
                                                                          gainSteps));
        const __m256 h0 = heldEightAvx(feed.in0, feed.click0, n, g);
        const __m256 h1 = heldEightAvx(feed.in1, feed.click1, n, g);
        peaks0 = _mm256_max_ps(_mm256_andnot_ps(sign, h0), peaks0);
        peaks1 = _mm256_max_ps(_mm256_andnot_ps(sign, h1), peaks1);
        _mm256_storeu_ps(held[0] + n, h0);
        _mm256_storeu_ps(held[1] + n, h1);
    }
    Vec4 quad0 = _mm_max_ps(_mm256_castps256_ps128(peaks0), _mm256_extractf128_ps(peaks0, 1));
    Vec4 quad1 = _mm_max_ps(_mm256_castps256_ps128(peaks1), _mm256_extractf128_ps(peaks1, 1));
    if (eights < quads)
        holdQuad<Resting>(feed, eights, g0, inc, held, quad0, quad1);
    peak0 = std::max(peak0, QZ::DSP::FrameQuad::maximum(quad0));
    peak1 = std::max(peak1, QZ::DSP::FrameQuad::maximum(quad1));
}

// The host's pair (offset into the block) of a block; false when the host
// has no channel or a null buffer (host[1] is host[0] with one).
bool hostChannels(const AudioSystemData* system, float* (&host)[2])
{
    const int channels = system->m_ppOutputs != nullptr ? system->m_iNumOutputChannels : 0;
    host[0] = host[1] = nullptr;
    if (channels >= 1)
        host[0] = host[1] = system->m_ppOutputs[0];
    if (channels >= 2)
        host[1] = system->m_ppOutputs[1];
    if (host[0] == nullptr || host[1] == nullptr)
        return false;
    host[0] += system->m_iOffset;
    host[1] += system->m_iOffset;
    return true;
}

// The limiter's output in the host's pair within the host's ceiling, unless
// a quiet block lies within it already (its threshold within the ceiling).
void clampLimitedHost(float* const (&host)[2], int frames, bool quiet, float threshold)
{
    if (quiet && threshold <= kHostCeiling)
        return;
    if (host[0] != host[1])
        clampInto(host[0], host[0], frames, kHostCeiling);
    clampInto(host[1], host[1], frames, kHostCeiling);
}

// What the one-pass block writes to the host.
enum class HostWrite { eLimited, eClipped, eNone };

// The lowest and the highest held sample of each channel over a block (0
// among them).
struct HeldRange {
    float lowest[2];
    float highest[2];
};

[[gnu::target("avx")]] inline float lowestLane(__m256 v)
{
    const __m128 q = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    const __m128 pair = _mm_min_ps(q, _mm_movehl_ps(q, q));
    return _mm_cvtss_f32(_mm_min_ss(pair, _mm_shuffle_ps(pair, pair, 1)));
}

[[gnu::target("avx")]] inline float highestLane(__m256 v)
{
    const __m128 q = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    const __m128 pair = _mm_max_ps(q, _mm_movehl_ps(q, q));
    return _mm_cvtss_f32(_mm_max_ss(pair, _mm_shuffle_ps(pair, pair, 1)));
}

// A block of a multiple of eight frames with the master gain g at rest, in
// one pass eight frames per vector: the rack's pair passed on, the held
// samples (those of holdQuadsAvx), their range, and the host's samples:
// the held ones at the limiter's resting gain (those of its quiet pass),
// clipped to +-1 (those of clampInto), or none. With one host channel both
// host pointers are the same and the second channel's samples, written
// last, stay.
template <HostWrite Write>
[[gnu::target("avx")]] HeldRange passRestingEightsAvx(const QuadFeed& feed, float* const* pass, int frames, float g,
                                                      float hostGain, float (*held)[AudioOutAudioData::kMaxFrames],
                                                      float* const* host)
{
    // The pointers in locals (the stores could alias the tables), a missing
    // click bus read as the silence buffer's zeros (adding them is adding
    // the zero vector).
    const float* const in0 = feed.in0;
    const float* const in1 = feed.in1;
    const float* const click0 = feed.click0 != nullptr ? feed.click0 : SilenceBuffer::s_aSilence;
    const float* const click1 = feed.click1 != nullptr ? feed.click1 : SilenceBuffer::s_aSilence;
    float* const pass0 = pass[0];
    float* const pass1 = pass[1];
    float* const host0 = host[0];
    float* const host1 = host[1];
    const __m256 gain = _mm256_set1_ps(g);
    const __m256 toHost = _mm256_set1_ps(hostGain);
    const __m256 clipHigh = _mm256_set1_ps(kAudioOutClip);
    const __m256 clipLow = _mm256_set1_ps(-kAudioOutClip);
    // Ties of zeros keep the second operand: the ranges start at +0 and no
    // lane becomes -0.
    __m256 low0 = _mm256_setzero_ps(), high0 = _mm256_setzero_ps();
    __m256 low1 = _mm256_setzero_ps(), high1 = _mm256_setzero_ps();
    for (int n = 0; n < frames; n += 8) {
        _mm256_storeu_ps(pass0 + n, _mm256_loadu_ps(in0 + n));
        _mm256_storeu_ps(pass1 + n, _mm256_loadu_ps(in1 + n));
        const __m256 h0 = heldEightAvx(in0, click0, n, gain);
        const __m256 h1 = heldEightAvx(in1, click1, n, gain);
        _mm256_store_ps(held[0] + n, h0);
        _mm256_store_ps(held[1] + n, h1);
        low0 = _mm256_min_ps(h0, low0);
        high0 = _mm256_max_ps(h0, high0);
        low1 = _mm256_min_ps(h1, low1);
        high1 = _mm256_max_ps(h1, high1);
        if constexpr (Write == HostWrite::eLimited) {
            _mm256_storeu_ps(host0 + n, _mm256_mul_ps(toHost, h0));
            _mm256_storeu_ps(host1 + n, _mm256_mul_ps(toHost, h1));
        } else if constexpr (Write == HostWrite::eClipped) {
            _mm256_storeu_ps(host0 + n, _mm256_min_ps(clipHigh, _mm256_max_ps(clipLow, h0)));
            _mm256_storeu_ps(host1 + n, _mm256_min_ps(clipHigh, _mm256_max_ps(clipLow, h1)));
        }
    }
    return {{lowestLane(low0), lowestLane(low1)}, {highestLane(high0), highestLane(high1)}};
}

} // namespace

AudioOutAudioData::AudioOutAudioData() { m_aMaster.clear(); }

float AudioOutAudioData::masterGainOf(float x)
{
    return (QZ::DSP::ExpTable::getGainFromDB(44.1697f * x - 38.1697f) - kMasterFloor) * kMasterScale;
}

void AudioOutAudioData::setMasterAmp(float x)
{
    m_aMaster.setTarget(0, masterGainOf(std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f)));
}

void AudioOutAudioData::setLimiterOnOff(bool on) { storeRelaxed(m_bLimiterOn, on); }

float AudioOutAudioData::getLimiterLamp() const { return m_aKernel.displayLimitingLamp() >= 0.5f ? 1.0f : 0.0f; }

void AudioOutAudioData::getMaxLeftLevel(float& level)
{
    level = m_aPeaks.take(0);
}

void AudioOutAudioData::getMaxRightLevel(float& level)
{
    level = m_aPeaks.take(1);
}

void AudioOutAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    m_aMaster.setDuration(0.02, sampleRate, controlPeriod);
    setKernelSampleRate(sampleRate, controlPeriod);
}

void AudioOutAudioData::setClickBus(const float* left, const float* right)
{
    m_pClick[0] = left;
    m_pClick[1] = right;
}

// ---- the preset volume

ComponentAudio* AudioOutAudioData::presetVolumeUnit() const
{
    const DB::Database* database = getDatabasePtr();
    const DB::SoundDatabase* sound = database != nullptr ? database->getSoundDatabase() : nullptr;
    const DB::Rack* rack = sound != nullptr ? sound->getRack() : nullptr;
    const Component* component = rack != nullptr ? rack->getPresetVolumeComponent() : nullptr;
    return component != nullptr ? component->getAudio() : nullptr;
}

PresetVolumeComponentAudioData* AudioOutAudioData::presetVolume()
{
    ComponentAudio* unit = presetVolumeUnit();
    if (unit == nullptr)
        return nullptr;
    QZ::VANE::AUDIO::RackBlocker blocker;
    return dynamic_cast<PresetVolumeComponentAudioData*>(unit->getInternalAudioData(blocker));
}

PresetVolumeComponentAudioData* AudioOutAudioData::presetVolumeCopy()
{
    ComponentAudio* unit = presetVolumeUnit();
    return unit != nullptr ? dynamic_cast<PresetVolumeComponentAudioData*>(unit->getInternalAudioDataCopy()) : nullptr;
}

void AudioOutAudioData::setAmp(float v)
{
    PresetVolumeComponentAudioData* live = presetVolume();
    if (live == nullptr)
        return;
    live->setPresetVolume(v);
    // The unit's own copy too: a compilation in progress builds the next live
    // data from it.
    if (PresetVolumeComponentAudioData* copy = presetVolumeCopy(); copy != nullptr && copy != live)
        copy->setPresetVolume(v);
}

bool AudioOutAudioData::readPresetVolume(float& v)
{
    PresetVolumeComponentAudioData* p = presetVolume();
    if (p == nullptr || !p->hasPresetVolume())
        return false;
    v = p->getPresetVolume();
    return true;
}

void AudioOutAudioData::learnVolume(bool on)
{
    if (PresetVolumeComponentAudioData* p = presetVolume())
        p->learnVolume(on);
}

bool AudioOutAudioData::getLearnVolumeButtonState()
{
    PresetVolumeComponentAudioData* p = presetVolume();
    return p != nullptr && p->getLearnVolumeButtonState();
}

// ---- audio thread

void AudioOutAudioData::writeHost(float* const (&host)[2], bool toHost, int frames)
{
    const float g0 = m_aMaster.currentLane(0);
    const float inc = m_aMaster.step(0).lane(0);
    float peak0 = 0.0f;
    float peak1 = 0.0f;
    alignas(32) float held[2][kMaxFrames];
    // Four frames at a time in the lanes of a vector (the same operations
    // per frame as the single frames of the tail); the peaks are maxima of
    // non-negative values, the same in any order. While the master volume
    // rests (no increment, and a gain that adding a zero leaves as it is)
    // every frame's gain is the current one.
    const int quads = frames & ~3;
    const QuadFeed feed{m_pInputs[0], m_pInputs[1], m_pClick[0], m_pClick[1]};
    const bool rests = QZ::DSP::FloatBits::rampRests(g0, inc);
    if (QZ::DSP::CpuFeatures::hasAvx()) {
        if (rests)
            holdQuadsAvx<true>(feed, quads, g0, inc, held, peak0, peak1);
        else
            holdQuadsAvx<false>(feed, quads, g0, inc, held, peak0, peak1);
    } else if (rests) {
        holdQuads<true>(feed, quads, g0, inc, held, peak0, peak1);
    } else {
        holdQuads<false>(feed, quads, g0, inc, held, peak0, peak1);
    }
    for (int n = quads; n < frames; ++n) {
        const float g = g0 + static_cast<float>(n) * inc;
        const float click0 = m_pClick[0] != nullptr ? m_pClick[0][n] : 0.0f;
        const float click1 = m_pClick[1] != nullptr ? m_pClick[1][n] : 0.0f;
        // A broken sample upstream reaches neither the host nor the limiter.
        const float h0 = QZ::DSP::Sanitize::sample((m_pInputs[0][n] + click0) * g);
        const float h1 = QZ::DSP::Sanitize::sample((m_pInputs[1][n] + click1) * g);
        peak0 = std::max(peak0, std::fabs(h0));
        peak1 = std::max(peak1, std::fabs(h1));
        held[0][n] = h0;
        held[1][n] = h1;
    }
    m_aMaster.setCurrentLane(0, g0 + static_cast<float>(frames) * inc);
    m_aPeaks.raise(peak0, peak1);
    if (!toHost)
        return;
    // The limiter always follows the signal, also while it is off: the whole
    // block in one call (a call per frame took up its requests and state
    // every frame). The held samples are sanitized already.
    const float* limiterIn[2] = {held[0], held[1]};
    if (loadRelaxed(m_bLimiterOn)) {
        // Straight into the host's buffers (with one host channel the second
        // channel's samples, written last, stay). A block at rest lies
        // within the limiter's threshold, so within the ceiling wherever the
        // threshold is.
        float* hostOut[2] = {host[0], host[1]};
        const bool quiet = m_aKernel.processSanitizedBuffer(limiterIn, hostOut, frames);
        clampLimitedHost(host, frames, quiet, m_aKernel.getThreshold());
        return;
    }
    alignas(32) float limited[2][kMaxFrames];
    float* limiterOut[2] = {limited[0], limited[1]};
    m_aKernel.processSanitizedBuffer(limiterIn, limiterOut, frames);
    // With one host channel it gets the second channel's samples.
    if (host[0] != host[1])
        clampInto(held[0], host[0], frames, kAudioOutClip);
    clampInto(held[1], host[1], frames, kAudioOutClip);
}

// Always taken into process, so that the usual block sets up one frame
// (left to itself the compiler keeps a function of this size apart).
[[gnu::always_inline]] inline void AudioOutAudioData::passRestingBlock(float* const (&host)[2], int frames)
{
    // The pass, the hold and the host's samples of writeHost in one pass
    // over the block, the limiter's quiet test from the held samples' range.
    const QuadFeed feed{m_pInputs[0], m_pInputs[1], m_pClick[0], m_pClick[1]};
    const float g = m_aMaster.currentLane(0);
    const bool limiterOn = loadRelaxed(m_bLimiterOn);
    float restingGain = 0.0f;
    const bool limiterRests = m_aKernel.startBlock(restingGain);
    alignas(32) float held[2][kMaxFrames];
    HeldRange range;
    if (!limiterOn)
        range = passRestingEightsAvx<HostWrite::eClipped>(feed, m_pOutputs, frames, g, 0.0f, held, host);
    else if (limiterRests)
        range = passRestingEightsAvx<HostWrite::eLimited>(feed, m_pOutputs, frames, g, restingGain, held, host);
    else
        range = passRestingEightsAvx<HostWrite::eNone>(feed, m_pOutputs, frames, g, 0.0f, held, host);
    // The peaks: the largest magnitude of each channel (the range holds no
    // -0, so a silent block's is +0, as the magnitudes' maximum).
    m_aPeaks.raise(std::max(range.highest[0], -range.lowest[0]), std::max(range.highest[1], -range.lowest[1]));
    const bool quiet = limiterRests && m_aKernel.staysQuiet(std::min(range.lowest[0], range.lowest[1]),
                                                            std::max(range.highest[0], range.highest[1]), restingGain);
    const float* limiterIn[2] = {held[0], held[1]};
    if (limiterOn) {
        if (!quiet) {
            float* hostOut[2] = {host[0], host[1]};
            m_aKernel.runSanitizedFrames(limiterIn, hostOut, frames);
        }
        clampLimitedHost(host, frames, quiet, m_aKernel.getThreshold());
    } else if (!quiet) {
        // The limiter follows the signal unheard.
        alignas(32) float limited[2][kMaxFrames];
        float* limiterOut[2] = {limited[0], limited[1]};
        m_aKernel.runSanitizedFrames(limiterIn, limiterOut, frames);
    }
}

void AudioOutAudioData::process(AudioSystemData* system, int frames)
{
    float* host[2];
    const bool toHost = hostChannels(system, host);
    // The usual block: a whole number of eights, the master volume at rest
    // (its current value stays), the host there.
    if (toHost && frames > 0 && frames % 8 == 0 && QZ::DSP::CpuFeatures::hasAvx() &&
        QZ::DSP::FloatBits::rampRests(m_aMaster.currentLane(0), m_aMaster.step(0).lane(0))) {
        passRestingBlock(host, frames);
        return;
    }
    std::copy_n(m_pInputs[0], frames, m_pOutputs[0]);
    std::copy_n(m_pInputs[1], frames, m_pOutputs[1]);
    writeHost(host, toHost, frames);
}

void AudioOutAudioData::onControlRate()
{
    m_aMaster.tick();
    m_aKernel.onControlRate();
}

} // namespace QZ::VANE::COMP
