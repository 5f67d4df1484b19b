// Guard for kernel inputs: a NaN or infinite sample is read as 0 and an
// absurd one is held at +-kLargest (+60 dBFS, far above anything a guitar
// chain makes), so one broken value upstream cannot lock a filter state or a
// feedback loop into NaN or into a level it needs minutes to leave. Every
// kernel reads its inputs through these.
#pragma once

#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/Vec4_DSP.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace QZ::DSP {

class Sanitize {
public:
    static constexpr float kLargest = 1000.0f;

    static float sample(float x)
    {
        if (!std::isfinite(x))
            return 0.0f;
        return x < -kLargest ? -kLargest : (x > kLargest ? kLargest : x);
    }

    // Whether sample() leaves x as it is: |x| <= kLargest (a NaN fails the
    // ordered compare). Its lane forms below give the same answer per lane,
    // as masks.
    static bool leavesAsIs(float x) { return std::fabs(x) <= kLargest; }
    static Vec4 leavesAsIsLanes(Vec4 x) { return Vec4::cmpLessEqual(Vec4::abs(x), Vec4(kLargest)); }
    // Only for code compiled for AVX.
    [[gnu::target("avx")]] static __m256 leavesAsIsEightLanes(__m256 x)
    {
        return _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), x), _mm256_set1_ps(kLargest), _CMP_LE_OQ);
    }

    // Lanes that are NaN or infinite become 0 (x - x is 0 only when x is
    // finite), the others are held within +-kLargest.
    static Vec4 lanes(Vec4 x)
    {
        const __m128 finite = _mm_cmpeq_ps(_mm_sub_ps(x.get(), x.get()), _mm_setzero_ps());
        const __m128 bound = _mm_set1_ps(kLargest);
        const __m128 held = _mm_max_ps(_mm_min_ps(x.get(), bound), _mm_sub_ps(_mm_setzero_ps(), bound));
        return _mm_and_ps(finite, held);
    }

    // lanes() for eight lanes, in the AVX encoding: the same operations per
    // lane. Only for code compiled for AVX.
    [[gnu::target("avx")]] static __m256 eightLanes(__m256 x)
    {
        const __m256 bound = _mm256_set1_ps(kLargest);
        const __m256 finite = _mm256_cmp_ps(_mm256_sub_ps(x, x), _mm256_setzero_ps(), _CMP_EQ_OQ);
        const __m256 held = _mm256_max_ps(_mm256_min_ps(x, bound), _mm256_sub_ps(_mm256_setzero_ps(), bound));
        return _mm256_and_ps(finite, held);
    }
    // True when every lane is finite: a kernel whose state fails this
    // clears it instead of running on NaN for good.
    static bool finite(Vec4 x)
    {
        return _mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(x.get(), x.get()), _mm_setzero_ps())) == 0xF;
    }

    // sample() for four lanes, with its bits: a lane within +-kLargest keeps
    // its own bits (a denormal too, whatever the processor's denormal mode;
    // lanes() gives 0 for one where denormals read as zero).
    static Vec4 sameAsSample(Vec4 x)
    {
        const __m128 within = leavesAsIsLanes(x).get();
        return _mm_or_ps(_mm_and_ps(within, x.get()), _mm_andnot_ps(within, lanes(x).get()));
    }

    // n samples from in to out as sample() gives them (in == out allowed);
    // a null input gives silence. A stretch within the bounds, the usual
    // one, is copied as it is (sample() leaves each of its samples as it
    // is): the copy notes per vector whether every sample is within, and
    // only a stretch holding a NaN, an infinity or an absurd sample takes
    // the sanitizing pass.
    static void block(const float* in, float* out, int n)
    {
        if (in == nullptr) {
            std::fill_n(out, n, 0.0f);
            return;
        }
        if (!copyWithin(in, out, n))
            sanitizeBlock(in, out, n);
    }

    // out[i] = sample(a[i]) + sample(b[i]) for n samples, a null input
    // reading as silence; out lies apart from a and b. Two stretches within
    // the bounds, the usual case, are summed as they are in one pass that
    // notes whether every sample of both is within; only a stretch holding
    // a NaN, an infinity or an absurd sample takes the sanitizing sum.
    static void sum(const float* a, const float* b, float* out, int n) { pairwise<SumStore>(a, b, out, n); }

    // out[2 i] = sample(a[i]) and out[2 i + 1] = sample(b[i]) for n samples
    // (the (a, b) pairs of a stereo stretch), a null input reading as
    // silence; out lies apart from a and b. As in sum(), a stretch within the
    // bounds is moved as it is in one pass that checks both inputs.
    static void interleave(const float* a, const float* b, float* out, int n)
    {
        pairwise<PairStore>(a, b, out, n);
    }

private:
    // How sum() and interleave() store the samples x of a and y of b of one
    // frame, of four (Vec4) and of eight (AVX) at out, the place of the
    // first of them: c_iFloats floats a frame.
    struct SumStore {
        static constexpr int c_iFloats = 1;
        static void one(float x, float y, float* out) { *out = x + y; }
        static void four(Vec4 x, Vec4 y, float* out) { (x + y).storeUnaligned(out); }
        [[gnu::target("avx")]] static void eight(__m256 x, __m256 y, float* out)
        {
            _mm256_storeu_ps(out, _mm256_add_ps(x, y));
        }
    };
    struct PairStore {
        static constexpr int c_iFloats = 2;
        static void one(float x, float y, float* out)
        {
            out[0] = x;
            out[1] = y;
        }
        static void four(Vec4 x, Vec4 y, float* out)
        {
            Vec4(_mm_unpacklo_ps(x.get(), y.get())).storeUnaligned(out);
            Vec4(_mm_unpackhi_ps(x.get(), y.get())).storeUnaligned(out + 4);
        }
        [[gnu::target("avx")]] static void eight(__m256 x, __m256 y, float* out)
        {
            const __m256 low = _mm256_unpacklo_ps(x, y);  // pairs 0, 1 | 4, 5
            const __m256 high = _mm256_unpackhi_ps(x, y); // pairs 2, 3 | 6, 7
            _mm256_storeu_ps(out, _mm256_permute2f128_ps(low, high, 0x20));
            _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(low, high, 0x31));
        }
    };

    // sum() or interleave() by the way Store stores a frame's two samples.
    template <class Store>
    static void pairwise(const float* a, const float* b, float* out, int n)
    {
        if (a == nullptr || b == nullptr || !storeWithin<Store>(a, b, out, n))
            sanitizedStore<Store>(a, b, out, n);
    }

    // Stores n frames of a and b and tells whether every sample of both has
    // |x| <= kLargest (each apart: two absurd samples may sum to a sane one).
    template <class Store>
    static bool storeWithin(const float* a, const float* b, float* out, int n)
    {
        if (n >= 8 && CpuFeatures::hasAvx())
            return storeWithinAvx<Store>(a, b, out, n);
        if (n < 4) {
            bool within = true;
            for (int i = 0; i < n; ++i) {
                Store::one(a[i], b[i], out + Store::c_iFloats * i);
                within = within && leavesAsIs(a[i]) && leavesAsIs(b[i]);
            }
            return within;
        }
        // Whole vectors, then one overlapping the one before it.
        Vec4 within = _mm_castsi128_ps(_mm_set1_epi32(-1));
        const auto storeFour = [&](int i) {
            const Vec4 x = Vec4::loadUnaligned(a + i);
            const Vec4 y = Vec4::loadUnaligned(b + i);
            Store::four(x, y, out + Store::c_iFloats * i);
            within = _mm_and_ps(within.get(), _mm_and_ps(leavesAsIsLanes(x).get(), leavesAsIsLanes(y).get()));
        };
        int i = 0;
        for (; i + 4 <= n; i += 4)
            storeFour(i);
        if (i < n)
            storeFour(n - 4);
        return Vec4::moveMask(within) == 0xF;
    }
    // storeWithin() eight frames a vector, for a stretch of eight or more.
    template <class Store>
    [[gnu::target("avx")]] static bool storeWithinAvx(const float* a, const float* b, float* out, int n)
    {
        __m256 within = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        int i = 0;
        for (; i + 8 <= n; i += 8)
            within = storeEight<Store>(a + i, b + i, out + Store::c_iFloats * i, within);
        if (i < n)
            within = storeEight<Store>(a + n - 8, b + n - 8, out + Store::c_iFloats * (n - 8), within);
        return _mm256_movemask_ps(within) == 0xFF;
    }
    // Stores eight frames, within and-ed with both's |x| <= kLargest.
    template <class Store>
    [[gnu::target("avx")]] static __m256 storeEight(const float* a, const float* b, float* out, __m256 within)
    {
        const __m256 x = _mm256_loadu_ps(a);
        const __m256 y = _mm256_loadu_ps(b);
        Store::eight(x, y, out);
        return _mm256_and_ps(within, _mm256_and_ps(leavesAsIsEightLanes(x), leavesAsIsEightLanes(y)));
    }
    // pairwise() where a stretch is not within or an input is missing: each
    // input as sample() gives it (0 when missing), then stored.
    template <class Store>
    static void sanitizedStore(const float* a, const float* b, float* out, int n)
    {
        const auto lanesOf = [](const float* in, int i) {
            return in != nullptr ? sameAsSample(Vec4::loadUnaligned(in + i)) : Vec4::zero();
        };
        const auto sampleOf = [](const float* in, int i) { return in != nullptr ? sample(in[i]) : 0.0f; };
        int i = 0;
        for (; i + 4 <= n; i += 4)
            Store::four(lanesOf(a, i), lanesOf(b, i), out + Store::c_iFloats * i);
        for (; i < n; ++i)
            Store::one(sampleOf(a, i), sampleOf(b, i), out + Store::c_iFloats * i);
    }

    // Copies n samples and tells whether every one has |x| <= kLargest
    // (false for a NaN: the compare is ordered). A stretch of four or more
    // ends with a vector overlapping the one before it.
    static bool copyWithin(const float* in, float* out, int n)
    {
        if (n >= 8 && CpuFeatures::hasAvx())
            return copyWithinAvx(in, out, n);
        if (n < 4) {
            bool within = true;
            for (int i = 0; i < n; ++i) {
                out[i] = in[i];
                within = within && leavesAsIs(in[i]);
            }
            return within;
        }
        Vec4 within = _mm_castsi128_ps(_mm_set1_epi32(-1));
        const auto copy = [&](int i) {
            const Vec4 x = Vec4::loadUnaligned(in + i);
            x.storeUnaligned(out + i);
            within = _mm_and_ps(within.get(), leavesAsIsLanes(x).get());
        };
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            copy(i);
            copy(i + 4);
        }
        if (i + 4 <= n) {
            copy(i);
            i += 4;
        }
        if (i < n)
            copy(n - 4);
        return Vec4::moveMask(within) == 0xF;
    }

    // copyWithin() eight samples a vector, for a stretch of eight or more.
    [[gnu::target("avx")]] static bool copyWithinAvx(const float* in, float* out, int n)
    {
        __m256 within = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        int i = 0;
        for (; i + 8 <= n; i += 8)
            within = copyEight(in + i, out + i, within);
        if (i < n)
            within = copyEight(in + n - 8, out + n - 8, within);
        return _mm256_movemask_ps(within) == 0xFF;
    }
    // Copies eight samples, within and-ed with their |x| <= kLargest.
    [[gnu::target("avx")]] static __m256 copyEight(const float* in, float* out, __m256 within)
    {
        const __m256 x = _mm256_loadu_ps(in);
        _mm256_storeu_ps(out, x);
        return _mm256_and_ps(within, leavesAsIsEightLanes(x));
    }

    static void sanitizeBlock(const float* in, float* out, int n)
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            sameAsSample(Vec4::loadUnaligned(in + i)).storeUnaligned(out + i);
        for (; i < n; ++i)
            out[i] = sample(in[i]);
    }
};

} // namespace QZ::DSP
