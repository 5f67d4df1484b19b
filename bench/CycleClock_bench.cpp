// The core's clock as the benchmarks see it: a chain of dependent integer
// multiplications (three cycles each on the x86-64 cores of these notes),
// timed like any benchmark. On a shared virtual machine the clock a run gets
// moves with the load; a kernel's cycles per step are its time per step
// times this figure, taken in the same session (docs/performance.md).
#include "bench/IntegerChain.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int64_t kChain = 1 << 20;

void BM_CycleClock(benchmark::State& state)
{
    uint64_t x = 3;
    for (auto _ : state)
        benchmark::DoNotOptimize(x = korvane_bench::integerChain(x, kChain));
    // Links per second times cycles per link: cycles per second, in GHz.
    state.counters["GHz"] = benchmark::Counter(double(state.iterations()) * double(kChain) *
                                                   korvane_bench::c_fCyclesPerLink * 1e-9,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CycleClock);

} // namespace
