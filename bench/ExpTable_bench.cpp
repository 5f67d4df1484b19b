// Exponential-table look-ups against the pow() call they replace.
#include "dsp/src/ExpTable_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using QZ::DSP::ExpTable;

float powGainFromDB(float dB)
{
    return std::pow(10.0f, dB * 0.05f);
}

// 1024 look-ups per iteration over arguments spread (in a scrambled order)
// across [lo, hi).
template <float (*Lookup)(float)>
void lookups(benchmark::State& state, float lo, float hi)
{
    constexpr std::size_t n = 1024;
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = lo + (hi - lo) * static_cast<float>((i * 7919) % n) / static_cast<float>(n);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : x)
            sum += Lookup(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}

// Indices run a little beyond both ends to include the limit branches.
void BM_ExpTable_GetValue(benchmark::State& state) { lookups<ExpTable::getValue>(state, -10.0f, 2410.0f); }
void BM_ExpTable_GainFromDB(benchmark::State& state) { lookups<ExpTable::getGainFromDB>(state, -100.0f, 20.0f); }
void BM_ExpTable_FreqFromPitch(benchmark::State& state) { lookups<ExpTable::getFreqFromPitch>(state, 0.0f, 127.0f); }
void BM_Pow_GainFromDB(benchmark::State& state) { lookups<powGainFromDB>(state, -100.0f, 20.0f); }
BENCHMARK(BM_ExpTable_GetValue);
BENCHMARK(BM_ExpTable_GainFromDB);
BENCHMARK(BM_ExpTable_FreqFromPitch);
BENCHMARK(BM_Pow_GainFromDB);

} // namespace
