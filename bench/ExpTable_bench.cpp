// Exponential-table look-ups against the pow() calls they replace.
#include "dsp/src/ExpTable_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> makeIndices(std::size_t n, float lo, float hi)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = lo + (hi - lo) * static_cast<float>((i * 7919) % n) / static_cast<float>(n);
    return v;
}

void BM_ExpTable_GetValue(benchmark::State& state)
{
    const std::vector<float> x = makeIndices(1024, -10.0f, 2410.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : x)
            sum += QZ::DSP::ExpTable::getValue(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * x.size()));
}
BENCHMARK(BM_ExpTable_GetValue);

void BM_ExpTable_GainFromDB(benchmark::State& state)
{
    const std::vector<float> dB = makeIndices(1024, -100.0f, 20.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : dB)
            sum += QZ::DSP::ExpTable::getGainFromDB(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * dB.size()));
}
BENCHMARK(BM_ExpTable_GainFromDB);

void BM_ExpTable_FreqFromPitch(benchmark::State& state)
{
    const std::vector<float> pitch = makeIndices(1024, 0.0f, 127.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : pitch)
            sum += QZ::DSP::ExpTable::getFreqFromPitch(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pitch.size()));
}
BENCHMARK(BM_ExpTable_FreqFromPitch);

// The call the table replaces, for comparison.
void BM_Pow_GainFromDB(benchmark::State& state)
{
    const std::vector<float> dB = makeIndices(1024, -100.0f, 20.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : dB)
            sum += std::pow(10.0f, v * 0.05f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * dB.size()));
}
BENCHMARK(BM_Pow_GainFromDB);

} // namespace
