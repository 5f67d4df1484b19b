// The instance's state chunk and the audio class's block: saving and loading
// the whole chunk with an empty rack and with 30 components (loaded into an
// empty instance, as a host restores a session), and one 128-frame block
// through the audio class with no queued events and with 64.
#include "tests/korvane/AudioClassHost.h"

#include "src/database/ABAutomationEvent_AUDIO.h"

#include <benchmark/benchmark.h>

namespace {

using namespace korvane_test;
using namespace QZ::VANE;

void addGainStages(AudioClassHost& host, int count)
{
    host.edit([&] {
        for (int i = 0; i < count; ++i) {
            Component* stage = host.database().getComponentsDatabase()->createComponent(GainStageComponent::kTableID);
            host.rack().insertComponent(stage, nullptr, true, false, true);
        }
    });
}

std::vector<uint8_t> chunkOf(AudioClassHost& host)
{
    return saveToBytes([&](QZ::GP::Stream& s) { host.audioClass().getChunk(s); });
}

void loadChunk(AudioClassHost& host, std::vector<uint8_t>& bytes)
{
    host.edit([&] {
        // A new stream for each load starts reading at the first byte; it works on the caller's
        // vector, which lives through the call.
        QZ::GP::MemoryStream stream;
        stream.init(QZ::GP::IStorage::eRead, bytes.data(), bytes.size());
        host.audioClass().setChunk(stream, false);
    });
}

void BM_StateChunkSave(benchmark::State& state)
{
    AudioClassHost host;
    addGainStages(host, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The bytes come back in a new vector, so the time includes allocating it as well as
        // writing the state.
        benchmark::DoNotOptimize(chunkOf(host));
        host.database().log().take();
    }
}

void BM_StateChunkLoad(benchmark::State& state)
{
    AudioClassHost source;
    addGainStages(source, static_cast<int>(state.range(0)));
    std::vector<uint8_t> chunk = chunkOf(source);
    // The state of an instance with no gain stages, taken once from a temporary host that is gone
    // before the loop begins.
    std::vector<uint8_t> empty = [] {
        AudioClassHost blank;
        return chunkOf(blank);
    }();
    AudioClassHost host;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this untimed reset, the second iteration would load 30 stages over the 30 left
        // by the first instead of into an empty rack.
        loadChunk(host, empty);
        host.database().log().take();
        state.ResumeTiming();
        loadChunk(host, chunk);
    }
    state.counters["bytes"] = static_cast<double>(chunk.size());
}

void BM_AudioClassBlock(benchmark::State& state)
{
    const int queued = static_cast<int>(state.range(0));
    AudioClassHost host;
    // Three stages are there whatever the argument, so the two runs differ only in the number of
    // queued events.
    addGainStages(host, 3);
    for (auto _ : state) {
        state.PauseTiming();
        // The events are allocated and queued anew for each block, outside the timing, so the
        // measured part is the block that meets them. No pointer to them is kept here.
        for (int i = 0; i < queued; ++i)
            host.audioClass().enqueueEvent(new AUDIO::ABAutomationEvent());
        host.database().log().take();
        state.ResumeTiming();
        host.render(128);
    }
}

} // namespace

BENCHMARK(BM_StateChunkSave)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateChunkLoad)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AudioClassBlock)->Arg(0)->Arg(64)->Unit(benchmark::kMicrosecond);
