/*
 * Mixes two stereo paths down to one stereo pair by weighting a four-lane sample with four gliding
 * gains and adding its halves. The pan, mix and phase setters each store one value and recompute
 * all four targets; the control tick starts the glide, and the frame loop carries the gains on
 * from buffer to buffer.
 */
#include "dsp/src/SplitMixer_DSP.h"

#include "dsp/src/Sanitize_DSP.h"

#include <atomic>

namespace QZ::DSP {

void SplitMixer::init(float gainScale)
{
    m_aGains.clear();
    m_fGainScale = gainScale;
    m_fPanA = m_fPanB = m_fCrossfade = 0.5f;
    m_fPhase = 1.0f;
    m_bDualMono = false;
    setLevels();
    m_aGains.land();
    m_aGains.tick(); // takes the request: nothing moves
}

void SplitMixer::setSampleRate(float sampleRate, int32_t controlPeriod)
{
    m_aGains.setDuration(kRampSeconds, sampleRate, controlPeriod);
}

void SplitMixer::setPanA(float panA)
{
    m_fPanA = panA;
    setLevels();
}

void SplitMixer::setPanB(float panB)
{
    m_fPanB = panB;
    setLevels();
}

void SplitMixer::setMix(float crossfade)
{
    m_fCrossfade = crossfade;
    setLevels();
}

void SplitMixer::invertPhase(bool inverted)
{
    m_fPhase = inverted ? -1.0f : 1.0f;
    setLevels();
}

void SplitMixer::setDualMono(bool dualMono)
{
    std::atomic_ref<bool>(m_bDualMono).store(dualMono, std::memory_order_relaxed);
}

bool SplitMixer::isDualMono() const
{
    // atomic_ref<bool> binds only to a non-const bool, hence the cast; the call just loads.
    return std::atomic_ref<bool>(const_cast<bool&>(m_bDualMono)).load(std::memory_order_relaxed);
}

void SplitMixer::setLevels()
{
    const float s = m_fGainScale;
    const float x = m_fCrossfade;
    const float b = s * m_fPhase * x;
    // With s = 2 and every setting at 0.5, each gain is 2 x 0.5 x 0.5 = 0.5, so two equal copies
    // add up to 1.
    m_aGains.setTargetOnly(0, s * (1.0f - x) * (1.0f - m_fPanA));
    m_aGains.setTargetOnly(1, s * (1.0f - x) * m_fPanA);
    m_aGains.setTargetOnly(2, b * (1.0f - m_fPanB));
    m_aGains.setTargetOnly(3, b * m_fPanB);
    m_aGains.requestStart();
}

void SplitMixer::processBuffer(float* const* inputs, float* const* outputs, int frames)
{
    const float* pathBLeft = inputs[0];
    const float* pathBRight = inputs[1];
    const float* pathALeft = inputs[2];
    const float* pathARight = inputs[3];
    float* left = outputs[0];
    float* right = outputs[1];
    Vec4 gains = m_aGains.current(0);
    const Vec4 step = m_aGains.step(0);
    for (int i = 0; i < frames; ++i) {
        gains += step;
        // Lanes follow the gain order, path A before path B, although inputs holds path B first.
        const Vec4 in = Sanitize::lanes(Vec4(pathALeft[i], pathARight[i], pathBLeft[i], pathBRight[i]));
        // Lanes 0 and 1 of weighted + its upper half: g0 a + g2 b, g1 a + g3 b.
        const __m128 weighted = (gains * in).get();
        const __m128 sum = _mm_add_ps(weighted, _mm_movehl_ps(weighted, weighted));
        left[i] = _mm_cvtss_f32(sum);
        right[i] = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(1, 1, 1, 1)));
    }
    // The loop worked on a local copy; without this store the next buffer would start from the old
    // gains.
    m_aGains.setCurrentVector(0, gains);
}

} // namespace QZ::DSP
