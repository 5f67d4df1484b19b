// How much of its core a run has: the cycles an iteration of a loop that
// lives on the processor's look-ahead. Each iteration is a chain of 24
// dependent products, independent of the iteration before but for its start,
// beside a short chain through a division that links the iterations. With
// the core's whole reorder window several iterations' products run at once;
// when another thread shares the core (a virtual machine's other tenants on
// the core's second thread), the window is split between the two and the
// loop's cycles an iteration nearly double, while a plain chain of dependent
// operations (BM_CycleClock) or a loop that only fills the float ports runs
// as before. The figure tells a run on a whole core from one on a shared
// core (docs/performance.md); the cycles are counted against an integer
// chain timed in the same iteration, so the clock's speed drops out.
#include "bench/IntegerChain.h"

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

constexpr int kIterations = 20000;
constexpr int kProducts = 24;
constexpr int64_t kLinks = 1 << 18;

[[gnu::noinline]] float windowLoop(int n)
{
    const __m128 factor = _mm_set1_ps(0.9999f);
    const __m128 offset = _mm_set1_ps(1e-4f);
    __m128 link = _mm_set1_ps(1.0f);
    __m128 sum = _mm_setzero_ps();
    for (int i = 0; i < n; ++i) {
        __m128 t = link;
        for (int k = 0; k < kProducts; ++k) {
            t = _mm_mul_ps(t, factor);
            asm("" : "+x"(t));
        }
        sum = _mm_add_ps(sum, t);
        link = _mm_add_ps(_mm_div_ps(offset, _mm_add_ps(link, factor)), offset);
    }
    return _mm_cvtss_f32(_mm_add_ps(sum, link));
}

void BM_CoreWindow(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> cycles;
    cycles.reserve(4096);
    uint64_t x = 3;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        x = korvane_bench::integerChain(x, kLinks);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(windowLoop(kIterations));
        const auto t2 = Clock::now();
        const double cycle =
            std::chrono::duration<double>(t1 - t0).count() / (korvane_bench::c_fCyclesPerLink * double(kLinks));
        cycles.push_back(std::chrono::duration<double>(t2 - t1).count() / cycle / kIterations);
    }
    benchmark::DoNotOptimize(x);
    // The core's state changes within a run (the other thread comes and goes
    // every few milliseconds): the least is the whole core's figure, the
    // median says which state held most of the run.
    std::sort(cycles.begin(), cycles.end());
    state.counters["WindowCycles"] = cycles.front();
    state.counters["MedianCycles"] = cycles[cycles.size() / 2];
}
BENCHMARK(BM_CoreWindow);

} // namespace
