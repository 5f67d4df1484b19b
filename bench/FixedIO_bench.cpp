// The fixed chain of every rack (Audio In with its gate, the amp analyser,
// the preset volume, Audio Out with its limiter) from host buffer to host
// buffer at 48 kHz in 128-frame host blocks, in time per stereo frame. The
// three kernels it embeds are measured alone in Dynamics_bench.cpp.
#include "tests/dsp/ModulationRig.h" // AudioThreadMode
#include "tests/korvane/EngineFixture.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kFixedChainBlock = 128;

// The product's Database with its default fixed components.
class FixedChainEngine : public QZ::VANE::DB::Database {
public:
    FixedChainEngine()
    {
        init();
        setSampleRate(48000.0f);
    }
    ~FixedChainEngine() override { deInit(); }
};

// Argument 1: the tuner's frequency is read after every block, as an open
// tuner display does (its detector measures only while it is read).
void BM_FixedChain(benchmark::State& state)
{
    korvane_test::AudioThreadMode mode;
    FixedChainEngine engine;
    QZ::VANE::AUDIO::Rack& rack = engine.getSoundDatabase()->getRack()->getAudioRack();
    QZ::VANE::COMP::ParameterBase* tunerFrequency =
        state.range(0) != 0 ? engine.getSoundDatabase()->getRack()->getTuner()->getAudio()->findParameterByID("Freq")
                            : nullptr;
    korvane_test::HostBlock block(kFixedChainBlock);
    for (int i = 0; i < kFixedChainBlock; ++i) {
        block.in(0)[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
        block.in(1)[i] = 0.25f * std::sin(0.051f * static_cast<float>(i));
    }
    for (int i = 0; i < 40; ++i) // past the fade-in and the first glides
        block.run(rack);
    for (auto _ : state) {
        block.run(rack);
        benchmark::DoNotOptimize(block.out(0).data());
        benchmark::DoNotOptimize(block.out(1).data());
        if (tunerFrequency != nullptr) {
            float hertz = 0.0f;
            tunerFrequency->getValue(hertz);
            benchmark::DoNotOptimize(hertz);
        }
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFixedChainBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FixedChain)->ArgName("tunerRead")->Arg(0)->Arg(1);

} // namespace
