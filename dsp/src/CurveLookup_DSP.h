// Reading a waveshaping curve: 256 entries of (value, slope) float pairs,
// entry i at curve[2i] and curve[2i + 1], the slope being the next sample
// minus this one (the last entry repeats the slope before it).
//
// At a table position u the curve gives value[i] + (u - i) x slope[i], with
// i the entry at or below u clamped to 0 .. 255. The fraction is taken from
// the unclamped u, so the curve continues in a straight line past both ends
// with the end entries' slopes. The entry is found by truncating the clamped
// position, which is never negative, so the result is the same under every
// rounding mode. A NaN position reads entry 0 and an infinite one an end
// entry: no argument reads outside the table (the result is then not finite;
// kernels sanitise their inputs so that such positions do not arise).
#pragma once

#include "dsp/src/Vec4_DSP.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace QZ::DSP {

class CurveLookup {
public:
    struct tPair {
        float first = 0.0f;
        float second = 0.0f;
    };

    static constexpr int c_iEntries = 256;
    static constexpr float c_fLastEntry = 255.0f;

    static float read(const float* curve, float u)
    {
        // A position from just above -1 to below 255 truncates to an entry
        // 0 .. 254 (one unsigned compare, predicted; truncated to 64 bits, the
        // entry is its address's offset as it is, with nothing to extend);
        // the entry's position is then the truncated float itself (i exactly;
        // where the processor rounds in one instruction, the kernels' AVX
        // loops, the fraction need not wait for i to come back from the
        // integer unit). Anything else (beyond either end, beyond the
        // integer's range, not a number) takes the clamp: NaN fails both
        // comparisons and reads entry 0.
        const uint64_t truncated = static_cast<uint64_t>(_mm_cvttss_si64(_mm_set_ss(u)));
        if (truncated < static_cast<uint64_t>(c_iEntries - 1))
            return at(curve, truncated, u - std::trunc(u));
        const float clamped = u > 0.0f ? (u < c_fLastEntry ? u : c_fLastEntry) : 0.0f;
        return at(curve, static_cast<uint64_t>(clamped), u - std::trunc(clamped));
    }

    // Lane l reads curves[l] at u lane l.
    static Vec4 read(const float* const* curves, Vec4 u)
    {
        return readPairs(curves[0], curves[1], curves[2], curves[3], u);
    }

    // read() for a curve in line form (WaveshapingTables' s_WaveshapingLines:
    // entry i as (value - i x slope, slope)): the entry is chosen as read()
    // chooses it, and the curve is intercept + u x slope, the same segment
    // with no fraction to form (its rounding differs from read()'s in the
    // last bits).
    static float readLine(const float* lines, float u)
    {
        const uint64_t truncated = static_cast<uint64_t>(_mm_cvttss_si64(_mm_set_ss(u)));
        if (truncated < static_cast<uint64_t>(c_iEntries - 1))
            return at(lines, truncated, u);
        const float clamped = u > 0.0f ? (u < c_fLastEntry ? u : c_fLastEntry) : 0.0f;
        return at(lines, static_cast<uint64_t>(clamped), u);
    }
    // Lanes 0 .. 2 read lines[0 .. 2] so; lane 3 is left undefined and its
    // entry is not fetched (for a read with a lane to spare).
    static Vec4 readLinesThreeLanes(const float* const* lines, Vec4 u)
    {
        return readPairs<3, true>(lines[0], lines[1], lines[2], nullptr, u, Vec4::zero(), Vec4(c_fLastEntry));
    }

    // Lanes 0 and 1 read lines[0] and lines[1] so; lanes 2 and 3 are left
    // undefined and fetch nothing. Positions from just above -1 to below 256
    // truncate to their entries as the clamped ones do, so the clamps are
    // taken only where a lane lies beyond (one predicted branch on the
    // truncated pair, not two operations before the entries' loads): NaN and
    // positions beyond the integer's range truncate to 0x80000000.
    static Vec4 readLinesTwoLanes(const float* const* lines, Vec4 u)
    {
        const __m128i index = _mm_cvttps_epi32(u.get());
        const uint64_t pair = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
        if ((pair & c_uPairBeyond) != 0) [[unlikely]]
            return readPairs<2, true>(lines[0], lines[1], nullptr, nullptr, u, Vec4::zero(), Vec4(c_fLastEntry));
        __m128 entries = _mm_loadl_pi(_mm_setzero_ps(), entry(lines[0], static_cast<uint32_t>(pair)));
        entries = _mm_loadh_pi(entries, entry(lines[1], pair >> 32));
        const Vec4 values = _mm_shuffle_ps(entries, entries, _MM_SHUFFLE(2, 0, 2, 0));
        const Vec4 slopes = _mm_shuffle_ps(entries, entries, _MM_SHUFFLE(3, 1, 3, 1));
        return values + u * slopes;
    }

    // All lanes read one curve.
    static Vec4 read(const float* curve, Vec4 u)
    {
        return readPairs(curve, curve, curve, curve, u, Vec4::zero(), Vec4(c_fLastEntry));
    }

    // Lanes First and First + 1 (0 and 1, or 2 and 3) read one curve with
    // the operations of read(); the other two lanes are left undefined (they
    // combine their own positions with the pair's entries). For a stage that
    // uses two lanes: half the index extraction and loads.
    template <int First>
    static Vec4 readTwoLanes(const float* curve, Vec4 u)
    {
        static_assert(First == 0 || First == 2, "lanes 0 and 1, or 2 and 3");
        const __m128 clamped = _mm_min_ps(_mm_max_ps(u.get(), _mm_setzero_ps()), _mm_set1_ps(c_fLastEntry));
        const __m128i index = _mm_cvttps_epi32(clamped);
        const uint32_t low = lane(First == 0 ? index : _mm_unpackhi_epi32(index, index));
        const uint32_t high = lane(_mm_shuffle_epi32(index, _MM_SHUFFLE(3, 3, 3, First + 1)));
        // (value, slope) of the pair's first lane, then of its second; the
        // shuffles put them in lanes First and First + 1 (and the others).
        __m128 pairs = _mm_loadl_pi(_mm_setzero_ps(), entry(curve, low));
        pairs = _mm_loadh_pi(pairs, entry(curve, high));
        const Vec4 values = _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(2, 0, 2, 0));
        const Vec4 slopes = _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(3, 1, 3, 1));
        const Vec4 fraction = u - Vec4(_mm_cvtepi32_ps(index));
        return values + fraction * slopes;
    }

    // Lanes First and First + 1 of u read one curve as two positions apart,
    // each with the operations of read(curve, float), so with the bits of
    // readTwoLanes: for a pair wanted as two values, whose chains are then
    // shorter (the clamps are predicted branches, not operations on the
    // chain, and the two entries are not merged into one vector).
    template <int First>
    static tPair readPair(const float* curve, Vec4 u)
    {
        static_assert(First == 0 || First == 2, "lanes 0 and 1, or 2 and 3");
        return {read(curve, Vec4::splat<First>(u).first()), read(curve, Vec4::splat<First + 1>(u).first())};
    }

    // All lanes read one curve, each lane's entry chosen within its own
    // bounds lo .. hi (0 <= lo <= hi <= 255): past a bound the curve goes on
    // along the straight line of the entry at that bound.
    static Vec4 readWithin(const float* curve, Vec4 u, Vec4 lo, Vec4 hi)
    {
        return readPairs(curve, curve, curve, curve, u, lo, hi);
    }

private:
    // The bits of two truncated 32-bit positions, side by side, that lie
    // beyond the entries 0 .. 255.
    static constexpr uint64_t c_uPairBeyond = 0xFFFFFF00FFFFFF00ull;

    // Entry i of a curve: its (value, slope) pair as one 8-byte unit, so the
    // address is the curve plus 8 i in one addressing mode. i is unsigned
    // (entries are never negative), so nothing sign-extends it.
    struct tEntry {
        float value;
        float slope;
    };
    static const tEntry& entryAt(const float* curve, uint64_t i) { return reinterpret_cast<const tEntry*>(curve)[i]; }
    static const __m64* entry(const float* curve, uint64_t i)
    {
        return reinterpret_cast<const __m64*>(&entryAt(curve, i));
    }
    static float at(const float* curve, uint64_t i, float fraction)
    {
        const tEntry& e = entryAt(curve, i);
        return e.value + fraction * e.slope;
    }
    static uint32_t lane(__m128i index) { return static_cast<uint32_t>(_mm_cvtsi128_si32(index)); }

    static Vec4 readPairs(const float* c0, const float* c1, const float* c2, const float* c3, Vec4 u)
    {
        return readPairs(c0, c1, c2, c3, u, Vec4::zero(), Vec4(c_fLastEntry));
    }

    // Lanes beyond the first `Lanes` are left undefined, their entries not
    // fetched; Lines: the curves are in line form.
    template <int Lanes = 4, bool Lines = false>
    static Vec4 readPairs(const float* c0, const float* c1, const float* c2, const float* c3, Vec4 u, Vec4 lo,
                          Vec4 hi)
    {
        static_assert(Lanes >= 2 && Lanes <= 4, "two, three or four lanes");
        // max first: a NaN lane becomes lo (max returns its second operand).
        const __m128 clamped = _mm_min_ps(_mm_max_ps(u.get(), lo.get()), hi.get());
        const __m128i index = _mm_cvttps_epi32(clamped);
        alignas(16) uint32_t i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
        // (value, slope) of lanes 0 and 1, then of lanes 2 and 3.
        __m128 low = _mm_loadl_pi(_mm_setzero_ps(), entry(c0, i[0]));
        low = _mm_loadh_pi(low, entry(c1, i[1]));
        __m128 high = low;
        if constexpr (Lanes >= 3)
            high = _mm_loadl_pi(_mm_setzero_ps(), entry(c2, i[2]));
        if constexpr (Lanes == 4)
            high = _mm_loadh_pi(high, entry(c3, i[3]));
        const Vec4 values = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        const Vec4 slopes = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
        if constexpr (Lines)
            return values + u * slopes;
        const Vec4 fraction = u - Vec4(_mm_cvtepi32_ps(index));
        return values + fraction * slopes;
    }
};

} // namespace QZ::DSP
