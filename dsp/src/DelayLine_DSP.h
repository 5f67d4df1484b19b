// A delay line over storage it does not own (see DelayMemory): a pointer,
// the length in frames and the write position. Plain data, so a byte copy of
// the kernel that holds it keeps working on the same storage.
//
// push() stores the newest frame; reads count frames back from it (0 = the
// frame just pushed). Any length works: power-of-two lengths wrap like a mask,
// others by one subtraction. Read positions are held inside the line (a NaN
// position reads the newest frames), so no read ever leaves the storage.
//
//   at(n)            the frame n back
//   readLinear(p)    n = floor(p), f = p - n: x_n + f (x_{n+1} - x_n)
//   readLinear4(p)   readLinear at four positions (one vector)
//   pushStreamingFull, readLinear4Full
//                    the same on a line that isFull(), without its checks
//   pushAndRead      pushes, each followed by at(n) of every channel
//   pushRun, readLinearRun
//                    n pushes in runs, then what readLinear(p) read after
//                    each of them (holdsRun tells beforehand whether it can)
//   readLagrange(p)  third-order Lagrange through x_{n-1} .. x_{n+2}:
//                    c1 = (-2x_{n-1} - 3x_n + 6x_{n+1} - x_{n+2}) / 6
//                    c2 = (3x_{n-1} - 6x_n + 3x_{n+1}) / 6
//                    c3 = (-x_{n-1} + 3x_n - 3x_{n+1} + x_{n+2}) / 6
//                    ((c3 f + c2) f + c1) f + x_n
//
// Channels interleaves that many channels per frame (the quad delay's stereo
// line); reads take the channel.
//
// restart() empties the line in constant time, without touching the storage:
// until frames have been pushed again, reads reaching further back than the
// frames pushed since give 0. So even a line of megabytes restarts on the
// audio thread without clearing it. pushStreaming() stores with non-temporal
// writes, so that writing a line much larger than the cache does not pull it
// into the cache (only the reads touch it).
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace QZ::DSP {

template <int Channels = 1>
class DelayLine {
    static_assert(Channels >= 1, "at least one channel");

public:
    // Frames a line needs for reads up to `maxBack` frames back with every
    // read kind (a Lagrange read touches two frames beyond its position).
    static int32_t framesFor(int32_t maxBack) { return maxBack + 3; }

    static constexpr int32_t c_iMinFrames = 4; // what a Lagrange read needs

    // Works on storage[0 .. frames x Channels - 1] from now on; the write
    // position restarts. The content is left as it is. Without storage, or
    // with fewer than c_iMinFrames frames, the line is detached: pushes are
    // dropped and reads give 0.
    void attach(float* storage, int32_t frames)
    {
        const bool usable = storage && frames >= c_iMinFrames;
        m_pData = usable ? storage : nullptr;
        m_iFrames = usable ? frames : 0;
        m_iWrite = 0;
        m_iValid = m_iFrames;
    }
    bool isAttached() const { return m_iFrames > 0; }
    int32_t frames() const { return m_iFrames; }

    // Zeroes the storage and restarts the write position.
    void clear()
    {
        if (m_iFrames > 0)
            std::memset(m_pData, 0, sizeof(float) * Channels * static_cast<std::size_t>(m_iFrames));
        m_iWrite = 0;
        m_iValid = m_iFrames;
    }

    // Empties the line without touching the storage (see above).
    void restart()
    {
        m_iWrite = 0;
        m_iValid = 0;
    }

    void push(const float* frame)
    {
        if (m_iFrames == 0)
            return;
        float* slot = nextSlot();
        for (int c = 0; c < Channels; ++c)
            slot[c] = frame[c];
    }
    // As push, with non-temporal stores.
    void pushStreaming(const float* frame)
    {
        if (m_iFrames > 0)
            stream(nextSlot(), frame);
    }

    // Every frame of the attached line pushed since its last restart: no read
    // reaches a frame from before it, and pushes need no counting.
    bool isFull() const { return m_iFrames > 0 && m_iValid == m_iFrames; }
    // pushStreaming() and readLinear4() of a line that isFull(): the same
    // stores and values without the checks of a line that is filling.
    void pushStreamingFull(const float* frame)
    {
        m_iWrite = (m_iWrite == 0 ? m_iFrames : m_iWrite) - 1;
        // The position is never negative: unsigned, it needs no sign extension.
        stream(m_pData + Channels * static_cast<uint32_t>(m_iWrite), frame);
    }
    __m128 readLinear4Full(__m128 back, const int (&channel)[4]) const { return linear4<true>(back, channel); }
    void push(float x)
    {
        static_assert(Channels == 1, "push a whole frame");
        push(&x);
    }

    // n pushes of frames [0, n) (interleaved), each followed by at(back) of
    // every channel into out (interleaved): the same values, in runs in
    // which neither position wraps.
    void pushAndRead(const float* frames, int n, int32_t back, float* out)
    {
        const int32_t length = m_iFrames;
        if (length == 0) {
            std::memset(out, 0, sizeof(float) * Channels * static_cast<std::size_t>(n > 0 ? n : 0));
            return;
        }
        back = back < 0 ? 0 : (back > length - 1 ? length - 1 : back);
        for (int k = 0; k < n;) {
            // Pushes at write - 1 downwards, reads back frames behind each.
            const int32_t write = m_iWrite == 0 ? length : m_iWrite;
            int32_t run = n - k < write ? n - k : write;
            int32_t read = write - 1 + back;
            if (read >= length) {
                run = run < read - length + 1 ? run : read - length + 1;
                read -= length;
            }
            // Every read of the run finds a frame pushed since a restart
            // when the first does (the count only grows).
            if (back >= (m_iValid < length ? m_iValid + 1 : length)) {
                push(frames + Channels * k);
                for (int c = 0; c < Channels; ++c)
                    out[Channels * k + c] = at(back, c);
                ++k;
                continue;
            }
            readThenPush(frames + Channels * k, run, back, m_pData + Channels * (write - 1), m_pData + Channels * read,
                         out + Channels * k);
            k += run;
            m_iWrite = write - run;
            m_iValid = m_iValid + run < length ? m_iValid + run : length;
        }
    }

    float at(int32_t back, int channel = 0) const
    {
        if (m_iFrames == 0)
            return 0.0f;
        const int32_t last = m_iFrames - 1;
        return sample(back < 0 ? 0 : (back > last ? last : back), channel);
    }

    float readLinear(float back, int channel = 0) const
    {
        if (m_iFrames == 0)
            return 0.0f;
        const float p = clampPosition(back, 0.0f, 1);
        const int32_t n = static_cast<int32_t>(p); // p >= 0: the floor
        const float f = p - static_cast<float>(n);
        const float x0 = sample(n, channel);
        const float x1 = sample(n + 1, channel);
        return x0 + f * (x1 - x0);
    }

    // readLinear at four positions at once, position k in channel channel[k]:
    // the bits of four readLinear calls, with the positions held and split
    // in one vector (max passes a NaN over to 0, as clampPosition does).
    __m128 readLinear4(__m128 back, const int (&channel)[4]) const
    {
        if (m_iFrames == 0)
            return _mm_setzero_ps();
        return linear4<false>(back, channel);
    }

    // n pushes of frames [0, n) (interleaved), in runs in which the write
    // position does not wrap.
    void pushRun(const float* frames, int n)
    {
        const int32_t length = m_iFrames;
        if (length == 0)
            return;
        for (int k = 0; k < n;) {
            const int32_t write = m_iWrite == 0 ? length : m_iWrite;
            const int32_t run = n - k < write ? n - k : write;
            pushFrames(frames + Channels * k, run, m_pData + Channels * (write - 1));
            k += run;
            m_iWrite = write - run;
            m_iValid = m_iValid + run < length ? m_iValid + run : length;
        }
    }

    // Whether readLinearRun(back, n) may follow n pushes from now: the line
    // is full (no frame it reads predates a restart) and the run's farthest
    // frame, n - 1 pushes before the last and one past the position, is still
    // in the storage then.
    bool holdsRun(float back, int n) const
    {
        if (m_iFrames == 0 || m_iValid < m_iFrames)
            return false;
        const int32_t whole = static_cast<int32_t>(clampPosition(back, 0.0f, 1));
        return whole + n <= m_iFrames - 1;
    }
    // After n pushes that holdsRun(back, n) allowed: out[k] is what
    // readLinear(back, channel) gave right after push k of the n (the same
    // operations; each frame's later sample is the earlier sample of the
    // frame after it).
    void readLinearRun(float back, int n, float* out, int channel = 0) const
    {
        const float p = clampPosition(back, 0.0f, 1);
        const int32_t whole = static_cast<int32_t>(p); // p >= 0: the floor
        const float f = p - static_cast<float>(whole);
        int32_t i = index(whole + n - 1) / Channels; // the earlier sample after push 0
        float later = m_pData[Channels * (i + 1 == m_iFrames ? 0 : i + 1) + channel];
        for (int k = 0; k < n; ++k) {
            const float x0 = m_pData[Channels * i + channel];
            out[k] = x0 + f * (later - x0);
            later = x0;
            i = (i == 0 ? m_iFrames : i) - 1;
        }
    }

    // Positions below 1 read at 1: the point before the position must exist.
    float readLagrange(float back, int channel = 0) const
    {
        if (m_iFrames == 0)
            return 0.0f;
        const float p = clampPosition(back, 1.0f, 2);
        const int32_t n = static_cast<int32_t>(p);
        const float f = p - static_cast<float>(n);
        const float xm1 = sample(n - 1, channel);
        const float x0 = sample(n, channel);
        const float x1 = sample(n + 1, channel);
        const float x2 = sample(n + 2, channel);
        const float c1 = (-2.0f * xm1 - 3.0f * x0 + 6.0f * x1 - x2) / 6.0f;
        const float c2 = (3.0f * xm1 - 6.0f * x0 + 3.0f * x1) / 6.0f;
        const float c3 = (-xm1 + 3.0f * x0 - 3.0f * x1 + x2) / 6.0f;
        return ((c3 * f + c2) * f + c1) * f + x0;
    }

private:
    // n frames into the slots from `slot` downwards. The frames are the
    // caller's, never the storage.
    static void pushFrames(const float* __restrict frames, int n, float* slot)
    {
        for (int j = 0; j < n; ++j)
            for (int c = 0; c < Channels; ++c)
                slot[c - Channels * j] = frames[Channels * j + c];
    }
    // A run of pushAndRead in which neither position wraps: what a push and a
    // read each frame give. The read of frame j finds the push of frame
    // j - back when that lies in the run (taken from the frames), else what
    // the storage held before the run (`from` downwards: no push of the run
    // reaches it before that read would). So the storage is read first, then
    // written, with no frame of one loop depending on another's.
    static void readThenPush(const float* __restrict frames, int n, int32_t back, float* slot, const float* from,
                             float* __restrict out)
    {
        const int stored = n < back ? n : static_cast<int>(back);
        for (int j = 0; j < stored; ++j)
            for (int c = 0; c < Channels; ++c)
                out[Channels * j + c] = from[c - Channels * j];
        for (int j = stored; j < n; ++j)
            for (int c = 0; c < Channels; ++c)
                out[Channels * j + c] = frames[Channels * (j - back) + c];
        pushFrames(frames, n, slot);
    }
    static void stream(float* slot, const float* frame)
    {
        if constexpr (Channels == 2) {
            // A stereo frame in one 8-byte store.
            long long bits;
            std::memcpy(&bits, frame, sizeof bits);
            _mm_stream_si64(reinterpret_cast<long long*>(slot), bits);
        } else {
            for (int c = 0; c < Channels; ++c) {
                int bits;
                std::memcpy(&bits, frame + c, sizeof bits);
                _mm_stream_si32(reinterpret_cast<int*>(slot + c), bits);
            }
        }
    }
    // readLinear4 of an attached line; Full: the line isFull(), every frame
    // it reads valid.
    template <bool Full>
    __m128 linear4(__m128 back, const int (&channel)[4]) const
    {
        const __m128 hi = _mm_set1_ps(static_cast<float>(m_iFrames - 2));
        const __m128 p = _mm_min_ps(_mm_max_ps(back, _mm_setzero_ps()), hi);
        const __m128i n = _mm_cvttps_epi32(p);
        const __m128 f = _mm_sub_ps(p, _mm_cvtepi32_ps(n));
        __m128 a, b;
        if (!(Channels == 2 && pairs<Full>(n, channel, a, b))) {
            a = samples<Full>(n, channel);
            b = samples<Full>(_mm_add_epi32(n, _mm_set1_epi32(1)), channel);
        }
        return _mm_add_ps(a, _mm_mul_ps(f, _mm_sub_ps(b, a)));
    }
    // The slot of a new newest frame of an attached line.
    float* nextSlot()
    {
        m_iWrite = (m_iWrite == 0 ? m_iFrames : m_iWrite) - 1;
        if (m_iValid < m_iFrames)
            ++m_iValid;
        return m_pData + Channels * m_iWrite;
    }
    // The value `back` frames behind the newest (back in [0, frames)); 0
    // for a frame not pushed since the last restart.
    float sample(int32_t back, int channel) const
    {
        return back < m_iValid ? m_pData[index(back) + channel] : 0.0f;
    }
    // sample() for four lanes, lane k in channel channel[k]: the positions
    // wrapped and checked in vectors. A frame not pushed since the last
    // restart is read all the same (it lies in the storage) and masked to 0
    // (Full: no frame is).
    template <bool Full>
    __m128 samples(__m128i back, const int (&channel)[4]) const
    {
        const __m128i frames = _mm_set1_epi32(m_iFrames);
        __m128i i = _mm_add_epi32(_mm_set1_epi32(m_iWrite), back);
        i = _mm_sub_epi32(i, _mm_andnot_si128(_mm_cmpgt_epi32(frames, i), frames));
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
        const __m128 x = _mm_setr_ps(m_pData[Channels * at[0] + channel[0]], m_pData[Channels * at[1] + channel[1]],
                                     m_pData[Channels * at[2] + channel[2]], m_pData[Channels * at[3] + channel[3]]);
        if (Full)
            return x;
        return _mm_and_ps(x, _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(m_iValid), back)));
    }
    // samples() at back and back + 1 for a stereo line, from one load of the
    // two frames per lane (back + 1 is the next frame in the storage unless
    // it wraps to the first: then false, and nothing is read).
    template <bool Full>
    bool pairs(__m128i back, const int (&channel)[4], __m128& x0, __m128& x1) const
    {
        const __m128i frames = _mm_set1_epi32(m_iFrames);
        __m128i i = _mm_add_epi32(_mm_set1_epi32(m_iWrite), back);
        i = _mm_sub_epi32(i, _mm_andnot_si128(_mm_cmpgt_epi32(frames, i), frames));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(i, _mm_set1_epi32(m_iFrames - 1))) != 0)
            return false;
        // Unsigned: the offsets (below 2^31) widen without a sign extension.
        alignas(16) uint32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(i, i));
        // Lane k's two values of its channel at the bottom: x0, x1.
        __m128 two[4];
        for (int k = 0; k < 4; ++k) {
            const __m128 frames01 = _mm_loadu_ps(m_pData + at[k]); // c0, c1 of the frame, c0, c1 of the next
            two[k] = channel[k] == 0 ? _mm_shuffle_ps(frames01, frames01, _MM_SHUFFLE(3, 1, 2, 0))
                                     : _mm_shuffle_ps(frames01, frames01, _MM_SHUFFLE(2, 0, 3, 1));
        }
        const __m128 low = _mm_movelh_ps(two[0], two[1]);  // x0 x1 of lanes 0, 1
        const __m128 high = _mm_movelh_ps(two[2], two[3]); // of lanes 2, 3
        x0 = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        x1 = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        if (!Full) {
            const __m128i valid = _mm_set1_epi32(m_iValid);
            x0 = _mm_and_ps(x0, _mm_castsi128_ps(_mm_cmpgt_epi32(valid, back)));
            x1 = _mm_and_ps(x1, _mm_castsi128_ps(_mm_cmpgt_epi32(valid, _mm_add_epi32(back, _mm_set1_epi32(1)))));
        }
        return true;
    }
    // Offset of the frame `back` frames behind the newest; back in [0, frames).
    int32_t index(int32_t back) const
    {
        int32_t i = m_iWrite + back;
        if (i >= m_iFrames)
            i -= m_iFrames;
        return Channels * i;
    }
    // Within [lo, frames - 1 - spare]; a NaN position gives lo.
    float clampPosition(float back, float lo, int32_t spare) const
    {
        const float hi = static_cast<float>(m_iFrames - 1 - spare);
        return back > lo ? (back < hi ? back : hi) : lo;
    }

    float* m_pData = nullptr;
    int32_t m_iFrames = 0;
    int32_t m_iWrite = 0; // frame of the newest push
    int32_t m_iValid = 0; // frames back from the newest that hold audio
};

using MonoDelayLine = DelayLine<1>;
using StereoDelayLine = DelayLine<2>;

} // namespace QZ::DSP
