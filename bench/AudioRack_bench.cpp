// The compiled audio rack: cost per stereo frame of the rack with only its
// two ends (host input and output) and with 10 and 30 pass-through
// components between them, at 44.1 and 96 kHz, in host blocks of 32, 128 and
// 1024 frames; and the time from a structure change to the new lists being
// active, with audio stopped and with an audio thread rendering.
#include "tests/korvane/EngineFixture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

using namespace korvane_test;
using namespace QZ::VANE;

// A real Database (no stand-ins on the audio path) with a rack of
// HostIn, `components` unity gain stages and HostOut.
class BenchRack {
public:
    BenchRack(int components, float sampleRate) : m_aAudioClass(m_aLog)
    {
        m_aAudioClass.m_pDatabase = &m_aDatabase;
        m_aAudioClass.m_uHostRate = static_cast<uint32_t>(sampleRate);
        m_aDatabase.setIInstrument(&m_aAudioClass);
        m_aDatabase.init();
        insertIntoRack(m_aDatabase, new HostInComponent());
        insertIntoRack(m_aDatabase, new HostOutComponent());
        for (int i = 0; i < components; ++i)
            insertIntoRack(m_aDatabase, new GainStageComponent());
    }
    ~BenchRack()
    {
        m_aDatabase.deInit();
        m_aDatabase.setIInstrument(nullptr);
    }
    AUDIO::Rack& rack() { return *m_aDatabase.getAudioRack(); }
    DB::Database& database() { return m_aDatabase; }

private:
    CallLog m_aLog;
    FakeAudioClass m_aAudioClass;
    DB::Database m_aDatabase;
};

void BM_RackPerFrame(benchmark::State& state)
{
    const int components = static_cast<int>(state.range(0));
    const auto rate = static_cast<float>(state.range(1));
    const int frames = static_cast<int>(state.range(2));
    BenchRack bench(components, rate);
    HostBlock block(frames);
    for (auto _ : state) {
        block.run(bench.rack());
        benchmark::ClobberMemory();
    }
    // Seconds per stereo frame (shown with an SI prefix, n for nanoseconds).
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EditToSwapAudioStopped(benchmark::State& state)
{
    BenchRack bench(10, 44100.0f);
    for (auto _ : state)
        bench.database().getSoundDatabase()->getRack()->onStructureChange(false);
}

// The audio thread renders 128-frame blocks as fast as it can: the wait is
// the 10 ms fade-out's worth of rendering plus the hand-over.
void BM_EditToSwapAudioRunning(benchmark::State& state)
{
    BenchRack bench(10, 44100.0f);
    bench.database().getSoundDatabase()->startAudio();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        HostBlock block(128);
        while (!stop.load(std::memory_order_relaxed))
            block.run(bench.rack());
    });
    for (auto _ : state)
        bench.database().getSoundDatabase()->getRack()->onStructureChange(false);
    stop = true;
    audio.join();
}

} // namespace

BENCHMARK(BM_RackPerFrame)->ArgsProduct({{0, 10, 30}, {44100, 96000}, {32, 128, 1024}});
BENCHMARK(BM_EditToSwapAudioStopped);
BENCHMARK(BM_EditToSwapAudioRunning)->UseRealTime();
