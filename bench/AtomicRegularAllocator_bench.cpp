// The lock-free pool as the host interface uses it: three producer threads
// take 36-byte events and post them on a lock-free stack; one consumer (the
// audio thread) drains the stack and returns the events.
#include "gp/src/Common/AtomicRegularAllocator_GP.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <new>

namespace {

struct Event {
    std::atomic<Event*> next;
    char payload[36 - sizeof(void*)];
};

QZ::GP::Atomic::RegularAllocator s_pool;
std::atomic<Event*> s_posted{nullptr};

// Returns every posted event to the pool; the number returned.
int64_t drainPosted()
{
    int64_t n = 0;
    Event* e = s_posted.exchange(nullptr, std::memory_order_acquire);
    while (e) {
        Event* next = e->next.load(std::memory_order_relaxed);
        s_pool.deallocate(e);
        e = next;
        ++n;
    }
    return n;
}

void BM_AtomicAllocatorOneConsumerThreeProducers(benchmark::State& state)
{
    const bool consumer = state.thread_index() == 0;
    if (consumer) {
        s_pool.init(sizeof(Event), 1000, 1000, 0);
        drainPosted(); // what the producers of the last run posted after its end
    }
    int64_t items = 0;
    for (auto _ : state) {
        if (consumer) {
            items += drainPosted();
        } else {
            void* raw = s_pool.allocate();
            if (!raw)
                continue;
            auto* e = new (raw) Event{{nullptr}, {}};
            Event* head = s_posted.load(std::memory_order_relaxed);
            do {
                e->next.store(head, std::memory_order_relaxed);
            } while (!s_posted.compare_exchange_weak(head, e, std::memory_order_release,
                                                      std::memory_order_relaxed));
            ++items;
        }
    }
    // Items: events taken by producers plus events returned by the consumer.
    // The pool is static and stays prepared between runs (init is once only).
    state.SetItemsProcessed(items);
}
BENCHMARK(BM_AtomicAllocatorOneConsumerThreeProducers)->Threads(4)->UseRealTime();

// One thread taking and returning: the cost of the two compare-and-swaps.
void BM_AtomicAllocatorTakeReturnSingleThread(benchmark::State& state)
{
    QZ::GP::Atomic::RegularAllocator pool;
    pool.init(36, 1000, 1000, 0);
    // The element goes straight back; deallocate's use of it keeps the take.
    // (DoNotOptimize on it would ask GCC for the variable's memory, which it
    // addressed wrongly under AddressSanitizer when the frame lived on the
    // sanitizer's fake stack: the element given back was garbage.)
    for (auto _ : state)
        pool.deallocate(pool.tryAllocate());
    pool.deInit();
}
BENCHMARK(BM_AtomicAllocatorTakeReturnSingleThread);

} // namespace
