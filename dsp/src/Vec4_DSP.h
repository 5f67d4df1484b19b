// Four-lane float vector over SSE (__m128), the building block of the
// kernels' inner loops. Inline only; every operation maps to one or two
// instructions. Aligned loads and stores need 16-byte aligned addresses; the
// kernels' state is 32-byte aligned (SIMDAligned, the rack's audio block).
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>

namespace QZ::DSP {

class Vec4 {
public:
    Vec4() : m_v(_mm_setzero_ps()) {}
    Vec4(__m128 v) : m_v(v) {}
    explicit Vec4(float all) : m_v(_mm_set1_ps(all)) {}
    // Lanes in memory order: a is lane 0.
    Vec4(float a, float b, float c, float d) : m_v(_mm_setr_ps(a, b, c, d)) {}

    static Vec4 zero() { return Vec4(_mm_setzero_ps()); }
    static Vec4 load(const float* aligned16) { return Vec4(_mm_load_ps(aligned16)); }
    static Vec4 loadUnaligned(const float* p) { return Vec4(_mm_loadu_ps(p)); }
    void store(float* aligned16) const { _mm_store_ps(aligned16, m_v); }
    void storeUnaligned(float* p) const { _mm_storeu_ps(p, m_v); }

    __m128 get() const { return m_v; }
    operator __m128() const { return m_v; }

    float lane(int i) const
    {
        alignas(16) float f[4];
        _mm_store_ps(f, m_v);
        return f[i & 3];
    }
    float first() const { return _mm_cvtss_f32(m_v); }
    // This vector with lane i replaced by `value`, in registers: writing the
    // lane through memory and reading the vector back cannot be forwarded
    // from the store buffer and waits until the stores reach the cache.
    Vec4 withLane(int i, float value) const
    {
        const __m128 mask = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(i & 3)));
        return _mm_or_ps(_mm_and_ps(mask, _mm_set1_ps(value)), _mm_andnot_ps(mask, m_v));
    }
    // Sum of the four lanes.
    float sum() const
    {
        const __m128 high = _mm_movehl_ps(m_v, m_v);     // c d c d
        const __m128 pair = _mm_add_ps(m_v, high);       // a+c b+d ..
        const __m128 odd = _mm_shuffle_ps(pair, pair, 1); // b+d
        return _mm_cvtss_f32(_mm_add_ss(pair, odd));
    }

    Vec4& operator+=(Vec4 o) { m_v = _mm_add_ps(m_v, o.m_v); return *this; }
    Vec4& operator-=(Vec4 o) { m_v = _mm_sub_ps(m_v, o.m_v); return *this; }
    Vec4& operator*=(Vec4 o) { m_v = _mm_mul_ps(m_v, o.m_v); return *this; }
    Vec4& operator/=(Vec4 o) { m_v = _mm_div_ps(m_v, o.m_v); return *this; }

    friend Vec4 operator+(Vec4 a, Vec4 b) { return _mm_add_ps(a.m_v, b.m_v); }
    friend Vec4 operator-(Vec4 a, Vec4 b) { return _mm_sub_ps(a.m_v, b.m_v); }
    friend Vec4 operator*(Vec4 a, Vec4 b) { return _mm_mul_ps(a.m_v, b.m_v); }
    friend Vec4 operator/(Vec4 a, Vec4 b) { return _mm_div_ps(a.m_v, b.m_v); }
    friend Vec4 operator-(Vec4 a) { return _mm_xor_ps(a.m_v, _mm_set1_ps(-0.0f)); }

    // a * b + c (two instructions: SSE2 has no fused multiply-add).
    static Vec4 mulAdd(Vec4 a, Vec4 b, Vec4 c) { return _mm_add_ps(_mm_mul_ps(a.m_v, b.m_v), c.m_v); }
    static Vec4 min(Vec4 a, Vec4 b) { return _mm_min_ps(a.m_v, b.m_v); }
    static Vec4 max(Vec4 a, Vec4 b) { return _mm_max_ps(a.m_v, b.m_v); }
    // Clamp to [lo, hi]; a NaN lane becomes lo (max returns its second
    // operand when either is NaN), so broken input stays bounded.
    static Vec4 clamp(Vec4 v, Vec4 lo, Vec4 hi) { return _mm_min_ps(_mm_max_ps(v.m_v, lo.m_v), hi.m_v); }
    static Vec4 abs(Vec4 a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.m_v); }
    static Vec4 sqrt(Vec4 a) { return _mm_sqrt_ps(a.m_v); }
    // (a[l0], a[l1], a[l2], a[l3]); splat<i> puts lane i in all four.
    template <int l0, int l1, int l2, int l3>
    static Vec4 shuffle(Vec4 a) { return _mm_shuffle_ps(a.m_v, a.m_v, _MM_SHUFFLE(l3, l2, l1, l0)); }
    template <int i>
    static Vec4 splat(Vec4 a) { return shuffle<i, i, i, i>(a); }

    // Lane masks (all bits set where true) and selection.
    static Vec4 cmpLess(Vec4 a, Vec4 b) { return _mm_cmplt_ps(a.m_v, b.m_v); }
    static Vec4 cmpLessEqual(Vec4 a, Vec4 b) { return _mm_cmple_ps(a.m_v, b.m_v); }
    static Vec4 cmpGreater(Vec4 a, Vec4 b) { return _mm_cmpgt_ps(a.m_v, b.m_v); }
    static Vec4 cmpEqual(Vec4 a, Vec4 b) { return _mm_cmpeq_ps(a.m_v, b.m_v); }
    // Lanes of a where mask is set, of b elsewhere.
    static Vec4 select(Vec4 mask, Vec4 a, Vec4 b)
    {
        return _mm_or_ps(_mm_and_ps(mask.m_v, a.m_v), _mm_andnot_ps(mask.m_v, b.m_v));
    }
    // Bit i set when lane i of the mask is set.
    static int moveMask(Vec4 mask) { return _mm_movemask_ps(mask.m_v); }

private:
    __m128 m_v;
};

} // namespace QZ::DSP
