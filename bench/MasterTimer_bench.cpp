// One master tick of the window layer with 10 and 200 subscriptions of the
// master period: every subscription counts down and gets its event 2.
#include "platform/mainloop/MainLoopPosix.h"
#include "platform/mainloop/ManualClockPosix.h"
#include "uia/src/Events/Application_UIA.h"
#include "uia/src/Services/AppModule_UIA.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace QZ::UIA;

// The event handler only counts, so the measured time is mainly the tick's own dispatch.
struct TickCounter : EventTarget {
    bool onEvent(uint32_t, EventData*) override
    {
        ++ticks;
        return true;
    }
    int ticks = 0;
};

struct BenchModule : AppModule {
    bool init() override { return attachApplication(new Application); }
    void deInit(bool) override { destroyApplication(); }
};

void BM_MasterTick(benchmark::State& state)
{
    DETAIL::ManualClockPosix clock;
    DETAIL::MainLoopPosix loop(&clock);
    // The loop on the manual clock becomes the main loop before the module is created, and it is
    // unset only after the inner scope has destroyed the module.
    DETAIL::MainLoopPosix::setMain(&loop);
    {
        BenchModule module;
        module.create();
        // Sized once and never grown, so the targets keep their addresses while subscribed.
        std::vector<TickCounter> targets(size_t(state.range(0)));
        std::vector<HEventTimer> timers;
        for (TickCounter& t : targets)
            timers.push_back(t.setEventTimer(0, 0));
        Application* app = module.getApplication();
        for (auto _ : state)
            app->processTimer();
        state.SetItemsProcessed(state.iterations() * state.range(0));
        // Handles were pushed in target order, so index i pairs each target with its own timer;
        // all are killed before the module goes.
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i].killEventTimer(timers[i]);
        module.destroy();
    }
    DETAIL::MainLoopPosix::setMain(nullptr);
}
BENCHMARK(BM_MasterTick)->Arg(10)->Arg(200);

} // namespace
