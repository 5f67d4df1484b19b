#include "platform/hostlib/ControlPortScan.h"

#include <immintrin.h>

namespace QZ::HOSTLIB {

void ControlPortScan::setUp(float* lastValues, size_t count)
{
    m_pNextDiffering = __builtin_cpu_supports("avx") != 0 ? nextDifferingOfSixteenAvx : nextDifferingOfSixteen;
    m_pLast = lastValues;
    m_ports.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_ports[i] = &lastValues[i];
    m_runs.resize(count);
    m_singles.resize(count);
    m_runCount = 0;
    m_singleCount = 0;
    m_bStale = true;
}

void ControlPortScan::connect(size_t port, const float* value)
{
    const float* next = value != nullptr ? value : &m_pLast[port];
    if (next == m_ports[port])
        return; // a host that connects every port before every run
    m_ports[port] = next;
    m_bStale = true;
}

void ControlPortScan::layOut()
{
    m_bStale = false;
    m_runCount = 0;
    m_singleCount = 0;
    const size_t count = m_ports.size();
    for (size_t i = 0; i < count;) {
        const float* start = m_ports[i];
        if (start == &m_pLast[i]) {
            ++i; // unconnected
            continue;
        }
        size_t length = 1;
        while (i + length < count && m_ports[i + length] == start + length)
            ++length;
        if (length >= 4) {
            m_runs[m_runCount++] = {start, uint32_t(i), uint32_t(length)};
        } else {
            for (size_t k = 0; k < length; ++k)
                m_singles[m_singleCount++] = uint32_t(i + k);
        }
        i += length;
    }
}

uint32_t ControlPortScan::nextDifferingOfSixteen(const float* values, const float* last, uint32_t from, uint32_t end)
{
    uint32_t i = from;
    for (; i + 16 <= end; i += 16) {
        const __m128 a = _mm_cmpneq_ps(_mm_loadu_ps(values + i), _mm_loadu_ps(last + i));
        const __m128 b = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 4), _mm_loadu_ps(last + i + 4));
        const __m128 c = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 8), _mm_loadu_ps(last + i + 8));
        const __m128 d = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 12), _mm_loadu_ps(last + i + 12));
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))) != 0) [[unlikely]]
            return i;
    }
    for (uint32_t k = i; k < end; ++k)
        if (values[k] != last[k]) [[unlikely]]
            return i;
    return end;
}

namespace {

// Lane masks of the last group: loaded from kTailLanes + 16 - n, the first n
// lanes of sixteen are on.
alignas(64) constexpr int32_t kTailLanes[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

// Lanes on where the values of eight ports and their last values differ: not
// equal or unordered, as _mm_cmpneq_ps (a NaN differs from everything).
[[gnu::target("avx")]] inline __m256 differingOfEight(const float* values, const float* last)
{
    return _mm256_cmp_ps(_mm256_loadu_ps(values), _mm256_loadu_ps(last), _CMP_NEQ_UQ);
}

// The first group of sixteen at from, from + 16, ... below end that differs,
// one test per group; the last, shorter group read through a lane mask.
[[gnu::target("avx"), gnu::noinline]] uint32_t firstDifferingGroupAvx(const float* values, const float* last, uint32_t from,
                                                       uint32_t end)
{
    uint32_t i = from;
    for (; i + 16 <= end; i += 16) {
        const __m256 any =
            _mm256_or_ps(differingOfEight(values + i, last + i), differingOfEight(values + i + 8, last + i + 8));
        if (_mm256_testz_ps(any, any) == 0)
            return i;
    }
    if (i < end) {
        // The masked lanes read nothing and compare 0 with 0.
        const int32_t* lanes = kTailLanes + 16 - (end - i);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 8));
        const __m256 a =
            _mm256_cmp_ps(_mm256_maskload_ps(values + i, low), _mm256_maskload_ps(last + i, low), _CMP_NEQ_UQ);
        const __m256 b = _mm256_cmp_ps(_mm256_maskload_ps(values + i + 8, high),
                                       _mm256_maskload_ps(last + i + 8, high), _CMP_NEQ_UQ);
        const __m256 any = _mm256_or_ps(a, b);
        if (_mm256_testz_ps(any, any) == 0)
            return i;
    }
    return end;
}

} // namespace

uint32_t ControlPortScan::nextDifferingOfSixteenAvx(const float* values, const float* last, uint32_t from,
                                                    uint32_t end)
{
    // Two hundred and fifty-six ports per test; where one differs, the
    // groups of sixteen from there find which.
    uint32_t i = from;
    for (; i + 256 <= end; i += 256) {
        __m256 any = differingOfEight(values + i, last + i);
#pragma GCC unroll 32
        for (uint32_t k = 8; k < 256; k += 8)
            any = _mm256_or_ps(any, differingOfEight(values + i + k, last + i + k));
        if (_mm256_testz_ps(any, any) == 0) [[unlikely]]
            return firstDifferingGroupAvx(values, last, i, end);
    }
    // (The rest indexed as size_t: its addresses need no widening.)
    const size_t n = end;
    if (i == n)
        return end;
    // The fewer than 256 ports left, one test for all of them: thirty-two
    // and eight at a time, and the last few as the eight ports that end the
    // run (those before them were compared already, or lie before from,
    // which at worst sends an unchanged rest to the groups of sixteen, which
    // then find nothing). Only a run shorter than eight is read through a
    // lane mask.
    if (n < 8)
        return firstDifferingGroupAvx(values, last, i, end);
    __m256 any = differingOfEight(values + n - 8, last + n - 8);
    size_t k = i;
    for (; k + 32 <= n; k += 32)
        any = _mm256_or_ps(_mm256_or_ps(_mm256_or_ps(any, differingOfEight(values + k, last + k)),
                                        _mm256_or_ps(differingOfEight(values + k + 8, last + k + 8),
                                                     differingOfEight(values + k + 16, last + k + 16))),
                           differingOfEight(values + k + 24, last + k + 24));
    for (; k + 8 <= n; k += 8)
        any = _mm256_or_ps(any, differingOfEight(values + k, last + k));
    if (_mm256_testz_ps(any, any) != 0) [[likely]]
        return end;
    return firstDifferingGroupAvx(values, last, i, end);
}

} // namespace QZ::HOSTLIB
