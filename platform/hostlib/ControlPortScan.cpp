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
    for (uint32_t i = from; i < end; i += 16) {
        const __m128 a = _mm_cmpneq_ps(_mm_loadu_ps(values + i), _mm_loadu_ps(last + i));
        const __m128 b = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 4), _mm_loadu_ps(last + i + 4));
        const __m128 c = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 8), _mm_loadu_ps(last + i + 8));
        const __m128 d = _mm_cmpneq_ps(_mm_loadu_ps(values + i + 12), _mm_loadu_ps(last + i + 12));
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))) != 0) [[unlikely]]
            return i;
    }
    return end;
}

// Not equal or unordered, as _mm_cmpneq_ps: a NaN differs from everything.
uint32_t ControlPortScan::nextDifferingOfSixteenAvx(const float* values, const float* last, uint32_t from,
                                                    uint32_t end)
{
    uint32_t i = from;
    // Sixty-four ports per test; the groups of sixteen below find the group
    // within a test that differs.
    for (; i + 64 <= end; i += 64) {
        __m256 any = _mm256_cmp_ps(_mm256_loadu_ps(values + i), _mm256_loadu_ps(last + i), _CMP_NEQ_UQ);
        for (uint32_t k = 8; k < 64; k += 8)
            any = _mm256_or_ps(any, _mm256_cmp_ps(_mm256_loadu_ps(values + i + k), _mm256_loadu_ps(last + i + k),
                                                  _CMP_NEQ_UQ));
        if (_mm256_movemask_ps(any) != 0) [[unlikely]]
            break;
    }
    for (; i < end; i += 16) {
        const __m256 a = _mm256_cmp_ps(_mm256_loadu_ps(values + i), _mm256_loadu_ps(last + i), _CMP_NEQ_UQ);
        const __m256 b = _mm256_cmp_ps(_mm256_loadu_ps(values + i + 8), _mm256_loadu_ps(last + i + 8), _CMP_NEQ_UQ);
        if (_mm256_movemask_ps(_mm256_or_ps(a, b)) != 0) [[unlikely]]
            return i;
    }
    return end;
}

} // namespace QZ::HOSTLIB
