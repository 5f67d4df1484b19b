// Cost of entering and leaving a lock that no other thread wants.
#include "gp/src/Common/CriticalSection_GP.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

void BM_CriticalSectionUncontended(benchmark::State& state)
{
    QZ::GP::CriticalSection lock;
    lock.init();
    for (auto _ : state) {
        lock.enter();
        benchmark::ClobberMemory();
        lock.leave();
    }
    lock.deInit();
}
BENCHMARK(BM_CriticalSectionUncontended);

// Re-entry by the owner touches no shared memory.
void BM_CriticalSectionRecursive(benchmark::State& state)
{
    QZ::GP::CriticalSection lock;
    lock.init();
    lock.enter();
    for (auto _ : state) {
        lock.enter();
        benchmark::ClobberMemory();
        lock.leave();
    }
    lock.leave();
    lock.deInit();
}
BENCHMARK(BM_CriticalSectionRecursive);

// For comparison: the standard recursive mutex.
void BM_StdRecursiveMutexUncontended(benchmark::State& state)
{
    std::recursive_mutex m;
    for (auto _ : state) {
        m.lock();
        benchmark::ClobberMemory();
        m.unlock();
    }
}
BENCHMARK(BM_StdRecursiveMutexUncontended);

} // namespace
