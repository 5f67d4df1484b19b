/*
 * Keeps the last 512 input frames from recording and from not recording in two rings, and shapes
 * the copy handed out. processBuffer compares the flags with those of the previous call to start a
 * fade, applies it and then feeds one ring, so it has to see the blocks in order. When a recording
 * without playback stops, fillCrossFade mixes both rings before the new block enters the idle one.
 * init comes first, as it allocates the block for the mix.
 */
#include "src/components/LoopMachine/LoopSmoother_COMP.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QZ::VANE::COMP {

void LoopSmoother::init()
{
    std::memset(m_afIdle, 0, sizeof(m_afIdle));
    std::memset(m_afRecorded, 0, sizeof(m_afRecorded));
    m_iIdleIndex = m_iRecordedIndex = 0;
    m_bLastRecord = m_bLastPlay = m_bTail = false;
    m_iFadeIn = m_iFadeOut = 0;
    m_aCrossFade.allocateBuffers(2, kFadeFrames);
    for (uint32_t c = 0; c < 2; ++c)
        std::fill_n(m_aCrossFade.getChannel(c), kFadeFrames, 0.0f);
}

bool LoopSmoother::processBuffer(const QZ::AB::ConstAudioBlock& input, QZ::AB::AudioBlock& output, bool play,
                                 bool record)
{
    const bool active = m_bLastPlay && m_bLastRecord;
    const bool both = play && record;
    // Each counter holds the frames still to fade. With 200 left of a fade-out the gain is
    // 200/512; a fade-in that takes over starts with 512 - 200 = 312 left, and 1 - 312/512 is the
    // same gain.
    if (both && !active) {
        // Continue from the gain a running fade-out has reached.
        m_iFadeIn = m_iFadeOut > 0 ? kFadeFrames - m_iFadeOut : kFadeFrames;
        m_iFadeOut = 0;
    } else if (!both && active) {
        m_iFadeOut = m_iFadeIn > 0 ? kFadeFrames - m_iFadeIn : kFadeFrames;
        m_iFadeIn = 0;
    }
    // Taken before the counting below, so the block in which the fade-out ends still reports a
    // tail.
    m_bTail = m_iFadeOut > 0;

    const auto frames = int32_t(input.getFrameCount());
    output.setFrameCount(uint32_t(frames));
    const float* in[2] = {input.getChannel(0), input.getChannel(1)};
    float* out[2] = {output.getChannel(0), output.getChannel(1)};
    if (m_iFadeIn > 0) {
        const int32_t n = std::min(frames, m_iFadeIn);
        for (int32_t i = 0; i < n; ++i, --m_iFadeIn) {
            const float gain = 1.0f - float(m_iFadeIn) / float(kFadeFrames);
            out[0][i] = gain * in[0][i];
            out[1][i] = gain * in[1][i];
        }
        for (int c = 0; c < 2; ++c)
            std::copy(in[c] + n, in[c] + frames, out[c] + n);
    } else if (m_iFadeOut > 0) {
        const int32_t n = std::min(frames, m_iFadeOut);
        for (int32_t i = 0; i < n; ++i, --m_iFadeOut) {
            const float gain = float(m_iFadeOut) / float(kFadeFrames);
            out[0][i] = gain * in[0][i];
            out[1][i] = gain * in[1][i];
        }
        for (int c = 0; c < 2; ++c)
            std::fill(out[c] + n, out[c] + frames, 0.0f);
    } else {
        for (int c = 0; c < 2; ++c)
            std::copy(in[c], in[c] + frames, out[c]);
    }

    bool filled = false;
    float(*ring)[2] = m_afIdle;
    int32_t* index = &m_iIdleIndex;
    if (record) {
        ring = m_afRecorded;
        index = &m_iRecordedIndex;
    } else if (m_bLastRecord && !m_bLastPlay) {
        fillCrossFade();
        filled = true;
    }
    for (int32_t i = 0; i < frames; ++i) {
        // The rings take the raw input. After a write the index rests on the oldest frame, where
        // fillCrossFade starts.
        ring[*index][0] = in[0][i];
        ring[*index][1] = in[1][i];
        *index = (*index + 1) % kFadeFrames;
    }
    m_bLastPlay = play;
    m_bLastRecord = record;
    return filled;
}

void LoopSmoother::fillCrossFade()
{
    // Quarter-period cosine and sine from a second-order oscillator.
    const double step = 0.0030679615757712823; // pi / 1024
    const double c = 9.41238823040901e-06;     // step squared
    // Over 512 steps of pi / 1024, d falls from 1 to nearly 0 and s rises from 0 to nearly 1; dt
    // and st are their changes per frame.
    double d = 1.0, dt = 0.0, s = 0.0, st = std::sin(step);
    float* left = m_aCrossFade.getChannel(0);
    float* right = m_aCrossFade.getChannel(1);
    m_aCrossFade.setFrameCount(kFadeFrames);
    int32_t r = m_iRecordedIndex, a = m_iIdleIndex;
    for (int32_t k = 0; k < kFadeFrames; ++k) {
        left[k] = float(d) * m_afRecorded[r][0] + float(s) * m_afIdle[a][0];
        right[k] = float(d) * m_afRecorded[r][1] + float(s) * m_afIdle[a][1];
        r = (r + 1) % kFadeFrames;
        a = (a + 1) % kFadeFrames;
        dt -= c * d;
        d += dt;
        st -= c * s;
        s += st;
    }
}

} // namespace QZ::VANE::COMP
