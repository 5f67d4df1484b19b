// A reading of the render clock (the time-stamp counter between anchors)
// against a reading of the monotonic clock it stands for: a render takes two
// a block.
#include "ab/src/RenderClock_AB.h"
#include "gp/src/Common/Timer_GP.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RenderClockReading(benchmark::State& state)
{
    QZ::AB::RenderClock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.now());
    state.counters["counting"] = clock.isCounting() ? 1.0 : 0.0;
}
BENCHMARK(BM_RenderClockReading);

void BM_MonotonicClockReading(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QZ::GP::Timer::getCurrentTicks());
}
BENCHMARK(BM_MonotonicClockReading);

} // namespace
