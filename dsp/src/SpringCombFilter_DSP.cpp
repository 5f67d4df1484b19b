/*
 * Advances one spring sample by sample through a delay line, two groups of four all-pass stages
 * and a second delay line. setSampleRate needs the constants from init and the sizes from
 * setSizes: it turns them into stage delays and divides the caller's block into rings and lines.
 * Without a usable block the ring pointers stay null and run returns zeros.
 */
#include "dsp/src/SpringCombFilter_DSP.h"

#include <cstring>

namespace QZ::DSP {

namespace {

const Vec4 kSpringAllpassGain(0.5f);

// (first, v0, v1, v2): a stage vector's inputs, each stage taking the output
// of the stage before it from the previous sample.
Vec4 springStageInputs(float first, Vec4 outputs)
{
    const __m128 o = outputs.get();
    // The shuffle gives (o0, o0, o1, o2); the move then replaces lane 0 with first.
    return _mm_move_ss(_mm_shuffle_ps(o, o, _MM_SHUFFLE(2, 1, 0, 0)), _mm_set_ss(first));
}

} // namespace

void SpringCombFilter::init(float lengthFactor, float notchPitch, float notchDamping, float firstTap, float,
                            float tapRatio)
{
    m_fLengthFactor = lengthFactor;
    m_fNotchPitch = notchPitch;
    m_fNotchDamping = notchDamping;
    m_fFirstTap = firstTap;
    m_fTapRatio = tapRatio;
}

void SpringCombFilter::setSizes(int32_t ringSize, int32_t lineSize)
{
    m_iRingSize = ringSize;
    m_iLineSize = lineSize;
}

void SpringCombFilter::setSampleRate(float sampleRate, void* block)
{
    m_vOut1 = m_vOut2 = m_vTap1 = m_vTap2 = Vec4::zero();
    m_fSamplesPerMs = 0.001f * sampleRate;
    alignas(16) float fraction[8];
    float ms = m_fFirstTap;
    for (int j = 0; j < 8; ++j) {
        if (j > 0)
            ms *= m_fTapRatio;
        // At 48 kHz a first tap of 1.15 ms gives 55.2 samples, stored as 55 and 0.2; with ratio
        // 1.135 the next gives about 62.65.
        const float t = ms * m_fSamplesPerMs;
        const int32_t whole = static_cast<int32_t>(t);
        fraction[j] = t - static_cast<float>(whole);
        // A longer delay would wrap under the mask: 300 in a ring of 256 would read as 44.
        m_iStageDelay[j] = whole < m_iRingSize - 1 ? whole : m_iRingSize - 1;
    }
    m_vFrac1 = Vec4::load(fraction);
    m_vFrac2 = Vec4::load(fraction + 4);

    if (block == nullptr || m_iRingSize < 2 || m_iLineSize < DelayLine<1>::c_iMinFrames) {
        m_pRing1 = m_pRing2 = nullptr;
        m_aLine1.attach(nullptr, 0);
        m_aLine2.attach(nullptr, 0);
        return;
    }
    // For A = 256 and B = 4096 the rings start at floats 0 and 1024, the lines at 2048 and 6144.
    m_pRing1 = static_cast<float*>(block);
    m_pRing2 = m_pRing1 + 4 * m_iRingSize;
    float* line1 = m_pRing2 + 4 * m_iRingSize;
    m_aLine1.attach(line1, m_iLineSize);
    m_aLine2.attach(line1 + m_iLineSize, m_iLineSize);
}

void SpringCombFilter::resume()
{
    m_vOut1 = m_vOut2 = m_vTap1 = m_vTap2 = Vec4::zero();
    if (m_pRing1 != nullptr)
        std::memset(m_pRing1, 0, sizeof(float) * 8 * static_cast<std::size_t>(m_iRingSize));
    m_aLine1.restart();
    m_aLine2.restart();
}

Vec4 SpringCombFilter::runStages(Vec4 input, float* ring, const int32_t* delay, int32_t writeA, int32_t mask,
                                 Vec4 fraction, Vec4& previousRead)
{
    alignas(16) float read[4];
    // Each lane has its own delay, so the reads are scalar. The mask also wraps negative indices:
    // (10 - 55) & 255 = 211.
    for (int j = 0; j < 4; ++j)
        read[j] = ring[4 * ((writeA - delay[j]) & mask) + j];
    const Vec4 current = Vec4::load(read);
    const Vec4 delayed = previousRead + fraction * (current - previousRead);
    previousRead = current;
    const Vec4 w = input - kSpringAllpassGain * delayed;
    w.store(ring + 4 * writeA);
    return kSpringAllpassGain * w + delayed;
}

float SpringCombFilter::run(float s, int32_t back, int32_t writeA, float& feedback)
{
    if (m_pRing1 == nullptr) {
        feedback = 0.0f;
        return 0.0f;
    }
    const int32_t mask = m_iRingSize - 1;
    m_aLine1.push(s);
    const float d = m_aLine1.at(back);
    m_vOut1 = runStages(springStageInputs(d, m_vOut1), m_pRing1, m_iStageDelay, writeA, mask, m_vFrac1, m_vTap1);
    // Stage 4 takes this value within the same sample; only the steps inside a group wait for the
    // next one.
    const float stage3 = m_vOut1.lane(3);
    m_vOut2 = runStages(springStageInputs(stage3, m_vOut2), m_pRing2, m_iStageDelay + 4, writeA, mask, m_vFrac2,
                        m_vTap2);
    m_aLine2.push(m_vOut2.lane(3));
    feedback = m_aLine2.at(back);
    return stage3;
}

} // namespace QZ::DSP
