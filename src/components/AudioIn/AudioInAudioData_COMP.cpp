/*
 * Mixes two inputs into two outputs through a 2 x 2 gain matrix, runs the mix through a noise
 * reduction kernel and cross-fades between the two. The channel setters change flags in the
 * controller's state, the volume setters a gain; both lead to setupSmoothingVectors, which turns
 * flags and gain into ramp targets. process reads the ramped gains per block, and onControlRate
 * ticks them and the kernel. Volume learning is started by a setter but carried out and ended in
 * process. Shared values use relaxed atomics, so each is consistent only by itself.
 */
#include "src/components/AudioIn/AudioInAudioData_COMP.h"

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/ExpTable_DSP.h"
#include "dsp/src/FrameQuad_DSP.h"
#include "dsp/src/KernelRequests_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "src/components/AudioIn/ZOVuruziChannelState_COMP.h"
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/ComponentAudio_COMP.h"
#include "src/components/Framework/RestingRamps_COMP.h"
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"
#include "src/database/RackBlocker_AUDIO.h"

#include <algorithm>
#include <cmath>

namespace QZ::VANE::COMP {

using QZ::DSP::loadRelaxed;
using QZ::DSP::storeRelaxed;

namespace {

// A learning block that peaks above this has the volume lowered so that it
// would peak here (-4 dB).
constexpr float kAudioInLearnPeak = 0.631f;
// Learning starts from the top of the range.
constexpr float kAudioInLearnStartDB = 20.0f;
// After more channel switches than this without finding the tone, the
// controller gives up and both inputs are used.
constexpr uint32_t kAudioInMaxToggles = 6;

// -20 dB .. +20 dB for 0..1.
float audioInGainOf(float x) { return QZ::DSP::ExpTable::getGainFromDB(40.0f * x - 20.0f); }

// The inverse of audioInGainOf: 40 x - 20 = 20 log10(gain), solved for x. Gain 1 gives 0.5 and
// gain 10 gives 1; gain 0 has a logarithm of minus infinity, which the clamp turns into 0.
float audioInNormalisedOf(float gain) { return std::clamp(0.5f * std::log10(gain) + 0.5f, 0.0f, 1.0f); }

} // namespace

// All five lanes start at 1, the two crossing paths included, until setupSmoothingVectors first
// sets the matrix. The gate blend at 1 means that the noise reduction is fully in.
AudioInAudioData::AudioInAudioData()
{
    m_aGains.clear();
    m_aGains.setCurrent(1.0f);
    for (int lane = eIn0Out0; lane <= eGateBlend; ++lane)
        m_aGains.setTargetOnly(lane, 1.0f);
}

// ---- channel selection

ZOVuruziChannelState* AudioInAudioData::channels()
{
    // Null comes back in two cases: no controller is set, or its data is not a
    // ZOVuruziChannelState. The getters then answer false and the setters do nothing.
    ComponentAudio* controller = getController();
    if (controller == nullptr)
        return nullptr;
    QZ::VANE::AUDIO::RackBlocker blocker;
    return dynamic_cast<ZOVuruziChannelState*>(controller->getInternalAudioData(blocker));
}

// The same answer as channels(), but the dynamic_cast is repeated only when the controller or its
// data pointer has changed. A failed cast is remembered as null too.
ZOVuruziChannelState* AudioInAudioData::tickChannels()
{
    ComponentAudio* controller = getController();
    if (controller == nullptr)
        return nullptr;
    QZ::VANE::AUDIO::RackBlocker blocker;
    ComponentAudioData* data = controller->getInternalAudioData(blocker);
    tChannelsCast& cast = m_aChannelsCast;
    if (controller != cast.controller || data != cast.data)
        cast = {controller, data, dynamic_cast<ZOVuruziChannelState*>(data)};
    return cast.channels;
}

// Detection lasts while the controller is active with automatic selection and has found the tone
// on neither side. The left, right and both getters are all false during that time.
bool AudioInAudioData::isStompdeskDetecting()
{
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && loadRelaxed(s->m_bAutoSelect) && loadRelaxed(s->m_bActive) &&
           !loadRelaxed(s->m_bToneFoundRight) && !loadRelaxed(s->m_bToneFoundLeft);
}

bool AudioInAudioData::getLeftChannel()
{
    // With a channel state present and no detection running, exactly one of left, right and both
    // is true; m_bBothChannels overrides m_bRightChannel.
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && !loadRelaxed(s->m_bBothChannels) && !loadRelaxed(s->m_bRightChannel) &&
           !isStompdeskDetecting();
}

bool AudioInAudioData::getRightChannel()
{
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && !loadRelaxed(s->m_bBothChannels) && loadRelaxed(s->m_bRightChannel) &&
           !isStompdeskDetecting();
}

bool AudioInAudioData::getBothChannels()
{
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && loadRelaxed(s->m_bBothChannels) && !isStompdeskDetecting();
}

bool AudioInAudioData::getStompdeskOnOff()
{
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && loadRelaxed(s->m_bActive);
}

bool AudioInAudioData::getAutoChannel()
{
    const ZOVuruziChannelState* s = channels();
    return s != nullptr && loadRelaxed(s->m_bAutoSelect);
}

void AudioInAudioData::setLeftChannel(bool on)
{
    // Switching off is ignored here, as in the right and both setters: a choice ends only when
    // another one is made.
    ZOVuruziChannelState* s = channels();
    if (!on || s == nullptr)
        return;
    // Automatic selection ends only on a real change of side. Choosing left while m_bRightChannel
    // is already false leaves it on.
    if (loadRelaxed(s->m_bRightChannel)) {
        storeRelaxed(s->m_bRightChannel, false);
        storeRelaxed(s->m_bAutoSelect, false);
    }
    storeRelaxed(s->m_bBothChannels, false);
    setupSmoothingVectors();
}

void AudioInAudioData::setRightChannel(bool on)
{
    ZOVuruziChannelState* s = channels();
    if (!on || s == nullptr)
        return;
    if (!loadRelaxed(s->m_bRightChannel)) {
        storeRelaxed(s->m_bRightChannel, true);
        storeRelaxed(s->m_bAutoSelect, false);
    }
    storeRelaxed(s->m_bBothChannels, false);
    setupSmoothingVectors();
}

void AudioInAudioData::setBothChannels(bool on)
{
    ZOVuruziChannelState* s = channels();
    if (!on || s == nullptr)
        return;
    // An active controller and both channels exclude each other, so this clears m_bActive, just as
    // setStompdeskOnOff(true) clears m_bBothChannels.
    storeRelaxed(s->m_bAutoSelect, false);
    storeRelaxed(s->m_bActive, false);
    storeRelaxed(s->m_bBothChannels, true);
    setupSmoothingVectors();
}

void AudioInAudioData::setStompdeskOnOff(bool on)
{
    ZOVuruziChannelState* s = channels();
    if (s == nullptr)
        return;
    // Switching off does not bring both channels back; the side in m_bRightChannel applies from
    // then on.
    storeRelaxed(s->m_bActive, on);
    if (on)
        storeRelaxed(s->m_bBothChannels, false);
    setupSmoothingVectors();
}

void AudioInAudioData::setAutoChannel(bool on)
{
    ZOVuruziChannelState* s = channels();
    if (s == nullptr)
        return;
    storeRelaxed(s->m_bAutoSelect, on);
    // The count restarts whether the selection is switched on or off, so checkAutoSelectFallback
    // never judges a new search by the switches of an earlier one.
    storeRelaxed(s->m_uToggleCount, 0u);
    setupSmoothingVectors();
}

void AudioInAudioData::setupSmoothingVectors()
{
    const float g = loadRelaxed(m_fVolumeGain);
    // in0->out0, in1->out1, in0->out1, in1->out0: an active controller and
    // both channels pass the inputs straight; one channel feeds both outputs.
    float targets[4] = {g, g, 0.0f, 0.0f};
    // With gain 2 and the right channel chosen, the targets become {0, 2, 0, 2}: input 1 reaches
    // both outputs and input 0 neither. Without a controller all the getters are false and the
    // straight routing stays.
    if (!getStompdeskOnOff()) {
        if (getLeftChannel()) {
            targets[eIn1Out1] = 0.0f;
            targets[eIn0Out1] = g;
        } else if (getRightChannel()) {
            targets[eIn0Out0] = 0.0f;
            targets[eIn1Out0] = g;
        }
    }
    for (int lane = eIn0Out0; lane <= eIn1Out0; ++lane)
        m_aGains.setTargetOnly(lane, targets[lane]);
    // Requested once, after all four targets are in place, so that the old routing fades out while
    // the new one fades in.
    m_aGains.requestStart();
}

// ---- volume and gate

void AudioInAudioData::setVolumeFromNormalised(float x)
{
    storeRelaxed(m_fVolume, x);
    // The gain must be stored before the targets are set up, because setupSmoothingVectors reads
    // it back. A position of 0.5 is 0 dB, gain 1.
    storeRelaxed(m_fVolumeGain, audioInGainOf(x));
    setupSmoothingVectors();
}

void AudioInAudioData::setAmp(float x)
{
    // While learning runs it owns the volume, and a value set from outside is dropped rather than
    // kept for later.
    if (loadRelaxed(m_bLearnVolume))
        return;
    // NaN needs its own test because std::clamp would let it through; it becomes 0, the -20 dB
    // end.
    setVolumeFromNormalised(std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f));
}

float AudioInAudioData::getAmp() { return loadRelaxed(m_fVolume); }
float AudioInAudioData::getVolumeGain() const { return loadRelaxed(m_fVolumeGain); }

void AudioInAudioData::learnVolume(bool on)
{
    if (on) {
        // 20 dB is gain 10, the same setting as position 1 stored in m_fVolume below. From there
        // learnFromBlock only lowers the volume.
        storeRelaxed(m_fVolumeGain, QZ::DSP::ExpTable::getGainFromDB(kAudioInLearnStartDB));
        setupSmoothingVectors();
        storeRelaxed(m_bLearnVolume, true);
        storeRelaxed(m_fVolume, 1.0f);
        storeRelaxed(m_iLearnCountdown, loadRelaxed(m_iLearnLength));
    } else {
        // Does not end learning itself: with the countdown at 0, the next non-empty block takes it
        // below zero and learnFromBlock finishes as usual.
        storeRelaxed(m_iLearnCountdown, int32_t(0));
    }
}

bool AudioInAudioData::getLearnVolumeState() { return loadRelaxed(m_bLearnVolume); }

// At blend 1 the output is the noise-reduced signal, at 0 the plain mix; values between them occur
// during the fade.
void AudioInAudioData::setGate(bool on) { m_aGains.setTarget(eGateBlend, on ? 1.0f : 0.0f); }

void AudioInAudioData::learnThreshold(bool on)
{
    // Only starting is possible here; false is ignored, and getLearnButtonState asks the kernel
    // whether it is still learning.
    if (on)
        m_aKernel.setParamLearn();
}

bool AudioInAudioData::getLearnButtonState() { return m_aKernel.isLearning(); }

void AudioInAudioData::setThreshold(float t)
{
    storeRelaxed(m_fThresholdCache, t);
    m_aKernel.setParamThreshold(t);
}

float AudioInAudioData::getThreshold()
{
    // The kernel can arrive at a threshold of its own by learning, so a changed value is fetched
    // into the cache before the cache is read.
    if (m_aKernel.isThresholdChanged())
        storeRelaxed(m_fThresholdCache, m_aKernel.getParamThreshold());
    return loadRelaxed(m_fThresholdCache);
}

float AudioInAudioData::displayGateLamp() const
{
    // Tests the target and not the current blend, so the lamp goes to 0 as soon as the gate is
    // switched off, while the fade still runs.
    return m_aGains.target(eGateBlend) == 0.0f ? 0.0f : m_aKernel.getGain();
}

void AudioInAudioData::getLeftChannelLevel(float& level)
{
    // The peaks are taken from the outputs after volume, routing and gate blend. With one channel
    // feeding both outputs, both meters therefore follow the same input.
    level = m_aPeaks.take(0);
}

void AudioInAudioData::getRightChannelLevel(float& level)
{
    level = m_aPeaks.take(1);
}

void AudioInAudioData::setSampleRate(float sampleRate, int controlPeriod)
{
    m_aGains.setDuration(0.02, sampleRate, controlPeriod);
    // Learning lasts five seconds counted in frames, 240000 at 48 kHz, and at least one frame. A
    // new length counts from the next learnVolume(true); a countdown already running keeps its
    // value.
    storeRelaxed(m_iLearnLength, static_cast<int32_t>(std::max(5.0f * sampleRate + 0.5f, 1.0f)));
    setKernelSampleRate(sampleRate, controlPeriod);
    m_aKernel.setParamRelease(0.5f);
    m_aKernel.setParamHissFilter(0.5f);
}

void AudioInAudioData::setController(ComponentAudio* controller)
{
    // Null is a valid value and means that there is no channel selection.
    storeRelaxed(m_pController, controller);
}

ComponentAudio* AudioInAudioData::getController() const
{
    return loadRelaxed(m_pController);
}

// ---- audio thread

void AudioInAudioData::learnFromBlock(const float* in0, const float* in1, int frames)
{
    // The targets are used, not the current gains, so the peak is what the block would reach once
    // the ramp has finished. Otherwise a ramp still on its way down would lower the volume a
    // second time.
    const float t00 = m_aGains.target(eIn0Out0);
    const float t10 = m_aGains.target(eIn1Out0);
    const float t01 = m_aGains.target(eIn0Out1);
    const float t11 = m_aGains.target(eIn1Out1);
    float peak = 0.0f;
    for (int n = 0; n < frames; ++n) {
        const float x0 = QZ::DSP::Sanitize::sample(in0[n]);
        const float x1 = QZ::DSP::Sanitize::sample(in1[n]);
        peak = std::max({peak, std::fabs(t00 * x0 + t10 * x1), std::fabs(t01 * x0 + t11 * x1)});
    }
    if (peak > kAudioInLearnPeak) {
        // For example, gain 10 and an input peak of 0.2 give a peak of 2. The new gain is 0.631 /
        // 2 x 10 = 3.155, stored as position 0.75. The clamp in audioInNormalisedOf stops the
        // reduction at gain 0.1.
        setVolumeFromNormalised(audioInNormalisedOf(kAudioInLearnPeak / peak * loadRelaxed(m_fVolumeGain)));
        // Above full scale the ramp is cut short. process calls this function before it reads the
        // gains, so the change already counts for the block just measured.
        if (peak > 1.0f)
            m_aGains.land();
    }
    // The countdown has to fall below zero, not merely reach it, so an empty block never ends
    // learning.
    const int32_t left = loadRelaxed(m_iLearnCountdown) - frames;
    storeRelaxed(m_iLearnCountdown, left);
    if (left < 0) {
        storeRelaxed(m_bLearnVolume, false);
        // Converts the gain to a position and back, so that m_fVolume and m_fVolumeGain both come
        // from one clamped value when learning ends.
        setVolumeFromNormalised(audioInNormalisedOf(loadRelaxed(m_fVolumeGain)));
    }
}

namespace {

// The gain current + n x increment of frame n, or current alone for gains
// at rest (every n gives current's bits then: see rampsRest).
template <bool AtRest, class T>
T audioInGainAt(T current, T n, T increment)
{
    // Decided at compile time, so the resting version carries no multiplication or addition per
    // frame. T is a float or a vector of four.
    if constexpr (AtRest)
        return current;
    else
        return current + n * increment;
}

} // namespace

void AudioInAudioData::process(AudioSystemData* system, int frames)
{
    const float* in0 = m_pInputs[0];
    const float* in1 = m_pInputs[1];
    if (m_bReadsHostInput) {
        // A null channel array counts as no channels, so the tests below never index it.
        const int channels = system->m_ppInputs != nullptr ? system->m_iNumInputChannels : 0;
        // A missing first channel becomes silence, and a missing second one takes over the first,
        // so a mono input feeds both sides. The offset selects the current part of the host's
        // block.
        in0 = channels > 0 && system->m_ppInputs[0] != nullptr ? system->m_ppInputs[0] + system->m_iOffset
                                                                 : SilenceBuffer::s_aSilence;
        in1 = channels > 1 && system->m_ppInputs[1] != nullptr ? system->m_ppInputs[1] + system->m_iOffset : in0;
    }
    // Has to come before the gains are read below, because learning may change them for this
    // block.
    if (loadRelaxed(m_bLearnVolume))
        learnFromBlock(in0, in1, frames);
    // The blend is lane 0 of the second vector; its other lanes are unused.
    const QZ::DSP::Vec4 blendLanes(m_aGains.currentLane(eGateBlend), 1.0f, 1.0f, 1.0f);
    const QZ::DSP::Vec4 blendSteps(m_aGains.step(1).lane(0), 0.0f, 0.0f, 0.0f);
    const bool atRest = rampsRest(m_aGains.current(0), m_aGains.step(0)) && rampsRest(blendLanes, blendSteps);
    // Zero frames also divide by eight, hence the separate test. At rest with AVX, 64 frames take
    // this path; 63 go through mixAndBlend as 56 in eights, 4 in one quad and 3 single frames.
    if (atRest && frames > 0 && frames % 8 == 0 && QZ::DSP::CpuFeatures::hasAvx())
        mixAndBlendRestingEights(in0, in1, frames);
    else if (atRest)
        mixAndBlend<true>(in0, in1, frames);
    else
        mixAndBlend<false>(in0, in1, frames);
}

namespace {

// The resting matrix's first eights frames in the AVX encoding, eight
// frames per vector (the same operations per frame as the quads): gains
// g[out][in]; false when a mixed sample lies beyond the sanitizing bounds.
[[gnu::target("avx")]] inline bool mixEightsAvx(const float* in0, const float* in1, float* out0, float* out1, int eights,
                                         const float (&g)[2][2])
{
    const __m256 g00 = _mm256_set1_ps(g[0][0]), g01 = _mm256_set1_ps(g[0][1]);
    const __m256 g10 = _mm256_set1_ps(g[1][0]), g11 = _mm256_set1_ps(g[1][1]);
    // Starts with all bits set and is ANDed with the verdict on each vector, so a single sample
    // out of bounds clears its lane for the rest of the block. 0xFF at the end means that no lane
    // was cleared.
    __m256 within = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int n = 0; n < eights; n += 8) {
        // Both inputs are loaded before either output is stored, so an output may share its buffer
        // with an input at the same position.
        const __m256 x0 = QZ::DSP::Sanitize::eightLanes(_mm256_loadu_ps(in0 + n));
        const __m256 x1 = QZ::DSP::Sanitize::eightLanes(_mm256_loadu_ps(in1 + n));
        const __m256 y0 = _mm256_add_ps(_mm256_mul_ps(g00, x0), _mm256_mul_ps(g01, x1));
        const __m256 y1 = _mm256_add_ps(_mm256_mul_ps(g10, x0), _mm256_mul_ps(g11, x1));
        _mm256_storeu_ps(out0 + n, y0);
        _mm256_storeu_ps(out1 + n, y1);
        within = _mm256_and_ps(within, _mm256_and_ps(QZ::DSP::Sanitize::leavesAsIsEightLanes(y0),
                                                     QZ::DSP::Sanitize::leavesAsIsEightLanes(y1)));
    }
    return _mm256_movemask_ps(within) == 0xFF;
}

// The resting blend's first eights frames in the AVX encoding, the peaks
// raised by them (maxima: the same in any order).
[[gnu::target("avx")]] inline void blendEightsAvx(const float (*reduced)[AudioInAudioData::kMaxFrames], float* out0,
                                           float* out1, int eights, float blend, float& peak0, float& peak1)
{
    const __m256 b = _mm256_set1_ps(blend);
    const __m256 rest = _mm256_sub_ps(_mm256_set1_ps(1.0f), b);
    // -0.0f has only the sign bit set; andnot with it clears that bit and so gives the absolute
    // value.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 peaks0 = _mm256_setzero_ps();
    __m256 peaks1 = _mm256_setzero_ps();
    for (int n = 0; n < eights; n += 8) {
        // out0 still holds the plain mix and is overwritten by the blend. The aligned loads need
        // both rows of reduced on 32-byte boundaries, so the array needs its alignas(32) and
        // kMaxFrames has to be a multiple of 8.
        const __m256 y0 =
            _mm256_add_ps(_mm256_mul_ps(b, _mm256_load_ps(reduced[0] + n)), _mm256_mul_ps(rest, _mm256_loadu_ps(out0 + n)));
        const __m256 y1 =
            _mm256_add_ps(_mm256_mul_ps(b, _mm256_load_ps(reduced[1] + n)), _mm256_mul_ps(rest, _mm256_loadu_ps(out1 + n)));
        _mm256_storeu_ps(out0 + n, y0);
        _mm256_storeu_ps(out1 + n, y1);
        // The operand order matters: the instruction returns its second operand when either is
        // NaN, so a NaN sample leaves the peak as it was.
        peaks0 = _mm256_max_ps(_mm256_andnot_ps(sign, y0), peaks0);
        peaks1 = _mm256_max_ps(_mm256_andnot_ps(sign, y1), peaks1);
    }
    // Folds eight lanes to four and then to one, and merges the result with the peak passed in.
    const __m128 quad0 = _mm_max_ps(_mm256_castps256_ps128(peaks0), _mm256_extractf128_ps(peaks0, 1));
    const __m128 quad1 = _mm_max_ps(_mm256_castps256_ps128(peaks1), _mm256_extractf128_ps(peaks1, 1));
    peak0 = std::max(peak0, QZ::DSP::FrameQuad::maximum(quad0));
    peak1 = std::max(peak1, QZ::DSP::FrameQuad::maximum(quad1));
}

} // namespace

// Works in three passes over the block: mix into the outputs, noise reduction into a local buffer,
// then blend back into the outputs while taking the peaks. The passes that mix and blend are split
// into eights, quads and single frames. AtRest may be true only when no lane is ramping, since the
// increments are then ignored.
template <bool AtRest>
void AudioInAudioData::mixAndBlend(const float* in0, const float* in1, int frames)
{
    // The matrix: each gain ramps as current + n x increment. Four frames
    // at a time in the lanes of a vector (the same operations per frame as
    // the single frames of the tail).
    using QZ::DSP::Vec4;
    const Vec4 c = m_aGains.current(0);
    const Vec4 inc = m_aGains.step(0);
    float* out0 = m_pOutputs[0];
    float* out1 = m_pOutputs[1];
    const int quads = frames & ~3;
    // Whether every mixed sample is one that sanitizing leaves as it is
    // (a NaN fails the compare): then the noise reduction reads them as
    // they are.
    __m128 within = _mm_castsi128_ps(_mm_set1_epi32(-1));
    // At rest, with AVX, eight frames at a time first.
    const int eights = AtRest && QZ::DSP::CpuFeatures::hasAvx() ? frames & ~7 : 0;
    bool eightsWithin = true;
    if (eights > 0) {
        // Ordered as [out][in], while the lanes are named in before out; hence input 1 to output 0
        // sits at [0][1].
        const float gains[2][2] = {{c.lane(eIn0Out0), c.lane(eIn1Out0)}, {c.lane(eIn0Out1), c.lane(eIn1Out1)}};
        eightsWithin = mixEightsAvx(in0, in1, out0, out1, eights, gains);
    }
    {
        const Vec4 c00 = Vec4::splat<eIn0Out0>(c), i00 = Vec4::splat<eIn0Out0>(inc);
        const Vec4 c10 = Vec4::splat<eIn1Out0>(c), i10 = Vec4::splat<eIn1Out0>(inc);
        const Vec4 c01 = Vec4::splat<eIn0Out1>(c), i01 = Vec4::splat<eIn0Out1>(inc);
        const Vec4 c11 = Vec4::splat<eIn1Out1>(c), i11 = Vec4::splat<eIn1Out1>(inc);
        for (int n = eights; n < quads; n += 4) {
            const Vec4 k = QZ::DSP::FrameQuad::indices(n);
            const Vec4 x0 = QZ::DSP::Sanitize::lanes(Vec4::loadUnaligned(in0 + n));
            const Vec4 x1 = QZ::DSP::Sanitize::lanes(Vec4::loadUnaligned(in1 + n));
            // Each gain is computed from the block's start and the frame number, not summed up
            // frame by frame, so every path gives frame n the same gain. From 0 with an increment
            // of 0.01, frame 5 gets 0.05.
            const Vec4 y0 = audioInGainAt<AtRest>(c00, k, i00) * x0 + audioInGainAt<AtRest>(c10, k, i10) * x1;
            const Vec4 y1 = audioInGainAt<AtRest>(c01, k, i01) * x0 + audioInGainAt<AtRest>(c11, k, i11) * x1;
            y0.storeUnaligned(out0 + n);
            y1.storeUnaligned(out1 + n);
            within = _mm_and_ps(within, _mm_and_ps(QZ::DSP::Sanitize::leavesAsIsLanes(y0).get(),
                                                   QZ::DSP::Sanitize::leavesAsIsLanes(y1).get()));
        }
    }
    // If no eights or quads ran, both flags still have their initial true value and the single
    // frames alone decide.
    bool sanitized = eightsWithin && Vec4::moveMask(within) == 0xF;
    for (int n = quads; n < frames; ++n) {
        const float k = static_cast<float>(n);
        const float x0 = QZ::DSP::Sanitize::sample(in0[n]);
        const float x1 = QZ::DSP::Sanitize::sample(in1[n]);
        out0[n] = audioInGainAt<AtRest>(c.lane(eIn0Out0), k, inc.lane(eIn0Out0)) * x0 +
                  audioInGainAt<AtRest>(c.lane(eIn1Out0), k, inc.lane(eIn1Out0)) * x1;
        out1[n] = audioInGainAt<AtRest>(c.lane(eIn0Out1), k, inc.lane(eIn0Out1)) * x0 +
                  audioInGainAt<AtRest>(c.lane(eIn1Out1), k, inc.lane(eIn1Out1)) * x1;
        sanitized = sanitized && QZ::DSP::Sanitize::leavesAsIs(out0[n]) && QZ::DSP::Sanitize::leavesAsIs(out1[n]);
    }
    // The kernel always runs, so switching the gate cross-fades between two
    // running signals.
    alignas(32) float reduced[2][kMaxFrames];
    // Goes to a separate buffer because the blend still needs the plain mix in the outputs. The
    // buffer limits a block to kMaxFrames.
    reduce(sanitized, reduced, frames);
    const float blend = m_aGains.currentLane(eGateBlend);
    const float blendStep = m_aGains.step(1).lane(0);
    float peak0 = 0.0f;
    float peak1 = 0.0f;
    {
        // The peaks are maxima of non-negative values: the same in any order.
        const Vec4 blendStart(blend), blendSteps(blendStep), one(1.0f);
        Vec4 peaks0 = Vec4::zero();
        Vec4 peaks1 = Vec4::zero();
        if (eights > 0)
            blendEightsAvx(reduced, out0, out1, eights, blend, peak0, peak1);
        for (int n = eights; n < quads; n += 4) {
            const Vec4 b = audioInGainAt<AtRest>(blendStart, QZ::DSP::FrameQuad::indices(n), blendSteps);
            const Vec4 y0 = b * Vec4::load(reduced[0] + n) + (one - b) * Vec4::loadUnaligned(out0 + n);
            const Vec4 y1 = b * Vec4::load(reduced[1] + n) + (one - b) * Vec4::loadUnaligned(out1 + n);
            y0.storeUnaligned(out0 + n);
            y1.storeUnaligned(out1 + n);
            peaks0 = Vec4::max(Vec4::abs(y0), peaks0);
            peaks1 = Vec4::max(Vec4::abs(y1), peaks1);
        }
        peak0 = std::max(peak0, QZ::DSP::FrameQuad::maximum(peaks0));
        peak1 = std::max(peak1, QZ::DSP::FrameQuad::maximum(peaks1));
    }
    for (int n = quads; n < frames; ++n) {
        const float b = audioInGainAt<AtRest>(blend, static_cast<float>(n), blendStep);
        out0[n] = b * reduced[0][n] + (1.0f - b) * out0[n];
        out1[n] = b * reduced[1][n] + (1.0f - b) * out1[n];
        peak0 = std::max(peak0, std::fabs(out0[n]));
        peak1 = std::max(peak1, std::fabs(out1[n]));
    }
    const float advance = static_cast<float>(frames);
    // The next block continues exactly where this one stopped. From 0.5 with an increment of
    // 0.001, the last of 64 frames used 0.563 and the next block starts at 0.564.
    m_aGains.setCurrentVector(0, c + inc * QZ::DSP::Vec4(advance));
    m_aGains.setCurrentLane(eGateBlend, blend + advance * blendStep);
    m_aPeaks.raise(peak0, peak1);
}

// inline: both block paths take it in.
inline void AudioInAudioData::reduce(bool sanitized, float (&reduced)[2][kMaxFrames], int frames)
{
    const float* mixed[2] = {m_pOutputs[0], m_pOutputs[1]};
    float* gated[2] = {reduced[0], reduced[1]};
    // A true flag is a promise about every sample in the outputs; one frame that sanitizing would
    // change is enough to send the whole block through processBuffer.
    if (sanitized)
        m_aKernel.processSanitizedBuffer(mixed, gated, frames);
    else
        m_aKernel.processBuffer(mixed, gated, frames);
}

// Relies on the checks in process: AVX present, gains at rest and a positive multiple of eight
// frames. Other frame counts would make the eights run past the end of the block.
void AudioInAudioData::mixAndBlendRestingEights(const float* in0, const float* in1, int frames)
{
    // mixAndBlend<true> for a block of whole eights with AVX: no quads, no
    // single frames, and every gain stays where it is.
    const QZ::DSP::Vec4 c = m_aGains.current(0);
    const float gains[2][2] = {{c.lane(eIn0Out0), c.lane(eIn1Out0)}, {c.lane(eIn0Out1), c.lane(eIn1Out1)}};
    const bool sanitized = mixEightsAvx(in0, in1, m_pOutputs[0], m_pOutputs[1], frames, gains);
    alignas(32) float reduced[2][kMaxFrames];
    reduce(sanitized, reduced, frames);
    float peak0 = 0.0f;
    float peak1 = 0.0f;
    blendEightsAvx(reduced, m_pOutputs[0], m_pOutputs[1], frames, m_aGains.currentLane(eGateBlend), peak0, peak1);
    m_aPeaks.raise(peak0, peak1);
}

void AudioInAudioData::onControlRate()
{
    m_aGains.tick();
    m_aKernel.onControlRate();
}

void AudioInAudioData::checkAutoSelectFallback()
{
    ZOVuruziChannelState* s = tickChannels();
    // More than six switches are needed, so the seventh triggers the fallback.
    if (s == nullptr || !loadRelaxed(s->m_bActive) || !loadRelaxed(s->m_bAutoSelect) ||
        loadRelaxed(s->m_uToggleCount) <= kAudioInMaxToggles)
        return;
    // This also clears m_bActive and m_bAutoSelect, so the condition above fails on the next call
    // and the fallback happens once per search.
    setBothChannels(true);
    storeRelaxed(s->m_uToggleCount, 0u);
}

} // namespace QZ::VANE::COMP
