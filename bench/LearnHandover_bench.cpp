// The audio call with a learn armed while another thread edits the rack:
// one 128-frame host block carrying a MIDI controller through the product's
// audio class, the learner set again before every block, while the editing
// thread inserts and removes a Volume Pedal (each edit holds the undo lock
// and the rack's write lock, then waits for the audio thread's hand-over)
// and takes the learns up between edits, as the main thread does. Only the
// render call is timed; "max_ms" is the longest single call. A call that
// waited for the edit's locks shows there as hundreds of milliseconds.
#include "tests/korvane/LearnHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace korvane_test;
using namespace QZ::VANE;
using Clock = std::chrono::steady_clock;

void BM_AudioCallWithALearnArmedDuringRackEdits(benchmark::State& state)
{
    LearnHost host;
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0};
    std::thread editor([&] {
        while (!stop.load()) {
            Component* pedal = host.database().getComponentsDatabase()->createComponent(14000);
            host.rack().insertComponent(pedal, nullptr, true, false, true);
            host.control().serviceMainThread();
            host.rack().removeComponent(pedal, false);
            host.control().serviceMainThread();
            edits.fetch_add(1);
        }
    });
    double longest = 0.0;
    uint8_t value = 0;
    for (auto _ : state) {
        host.remote().setRemoteControlLearner(&host.masterVolume());
        host.sendMidi(0xB0, static_cast<uint8_t>(1 + value % 8), value);
        value = static_cast<uint8_t>((value + 1) & 0x7F);
        const Clock::time_point start = Clock::now();
        host.render();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
    }
    stop.store(true);
    editor.join();
    state.counters["max_ms"] = longest * 1e3;
    state.counters["edits"] = edits.load();
}
BENCHMARK(BM_AudioCallWithALearnArmedDuringRackEdits)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

} // namespace
