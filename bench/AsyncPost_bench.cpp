// Cross-thread events from post to dispatch: four threads post to one
// target while the main loop delivers them (items = delivered events).
#include "platform/mainloop/MainLoopPosix.h"
#include "uia/src/Events/AsyncEventTarget_UIA.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace QZ::UIA;

struct DeliveryCounter : AsyncEventTarget<EventTarget> {
    // Done here rather than in a base destructor, because by then the onEvent override below would
    // no longer apply.
    ~DeliveryCounter() override { releaseAsyncHandle(); }
    bool onEvent(uint32_t, EventData*) override
    {
        ++delivered;
        return true;
    }
    // A plain integer is enough: events are delivered inside runOnce, on the same thread that
    // reads the count.
    int64_t delivered = 0;
};

void BM_AsyncPostToDispatch(benchmark::State& state)
{
    constexpr int kPosters = 4;
    const int perPoster = int(state.range(0));
    DETAIL::MainLoopPosix loop;
    DETAIL::MainLoopPosix::setMain(&loop);
    AsyncEventTargetImpl::init();
    {
        DeliveryCounter target;
        // Posters wait for each round's start, post their share and wait again.
        std::atomic<int> round{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> posters;
        for (int p = 0; p < kPosters; ++p)
            posters.emplace_back([&] {
                // Equal to round's initial value, so a poster that starts early waits for the
                // first increment. No round is missed, as the next one starts only after all four
                // shares of the last have arrived.
                int seen = 0;
                while (true) {
                    int now;
                    while ((now = round.load(std::memory_order_acquire)) == seen && !stop.load())
                        std::this_thread::yield();
                    if (stop.load())
                        return;
                    seen = now;
                    for (int i = 0; i < perPoster; ++i)
                        target.postEvent(1);
                }
            });
        for (auto _ : state) {
            // With 256 events from each poster, a round raises the goal by 4 * 256 = 1024.
            const int64_t goal = target.delivered + int64_t(kPosters) * perPoster;
            round.fetch_add(1, std::memory_order_release);
            while (target.delivered < goal)
                loop.runOnce(true);
        }
        // Set after the last round is delivered, so no share is cut short. The posters must be
        // joined before the target and the atomics they use by reference are destroyed.
        stop.store(true);
        for (std::thread& p : posters)
            p.join();
        state.SetItemsProcessed(state.iterations() * kPosters * perPoster);
    }
    AsyncEventTargetImpl::deInit();
    DETAIL::MainLoopPosix::setMain(nullptr);
}
BENCHMARK(BM_AsyncPostToDispatch)->Arg(1)->Arg(256)->UseRealTime();

} // namespace
