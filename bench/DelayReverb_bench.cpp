// The delay and reverb kernels at 48 kHz in blocks of one control period (128
// frames, a control tick before each), denormals flushed as on the audio
// thread: the counter ns_per_frame is the cost of one stereo frame. The quad
// delay runs with a cold line (the longest time: its taps read 1.6 s back in
// a 2 MB line, far outside the caches) and a warm one (5 ms back, in cache);
// the psychedelic delay pitch-shifted up a fifth and reversed. Then a delay
// feeding a reverb through the compiled rack.
#include "tests/dsp/DelayKernelRig.h"
#include "tests/korvane/EngineFixture.h"

#include "dsp/src/DidavuRiredud_DSP.h"
#include "dsp/src/QuadDelay_DSP.h"
#include "dsp/src/SpringReverbStereo_DSP.h"
#include "dsp/src/VaneFreeverb_DSP.h"
#include "src/components/QM5Delay/QM5Delay_COMP.h"
#include "src/components/StudioReverb/StudioReverb_COMP.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace QZ::DSP;
using korvane_test::AudioThreadMode;
using korvane_test::DelayRig;

constexpr int kDelayBenchBlock = 128;
constexpr float kDelayBenchRate = 48000.0f;

void delayBenchSetup(QuadDelay& k, float time)
{
    k.setParamTime(time);
    k.setParamFeedback(0.6f);
    k.setParamDiffusion(0.5f);
    k.setParamModDepth(0.5f);
}
void delayBenchSetup(DidavuRiredud& k)
{
    k.setParamPitch(19.0f / 24.0f); // +7 semitones
    k.setParamReverse(true);
    k.setParamFeedback(0.5f);
    k.setParamDetune(0.7f);
}
void delayBenchSetup(VANE_SPRINGREVERB_STEREO::SpringReverb& k)
{
    k.setParamReverbTime(0.5f);
}
void delayBenchSetup(VaneFreeverb& k)
{
    k.setPreDelay(0.5f);
}

// Runs the rig past its ramps, then measures whole control periods.
template <class Kernel>
void runDelayBench(benchmark::State& state, DelayRig<Kernel>& rig)
{
    const std::vector<float> in = korvane_test::noise(kDelayBenchBlock, 0.3f);
    for (int i = 0; i < 40; ++i)
        rig.run(in);
    for (auto _ : state) {
        korvane_test::tStereo out = rig.run(in);
        benchmark::DoNotOptimize(out.left.data());
        benchmark::DoNotOptimize(out.right.data());
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDelayBenchBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument 0: the cold line (1.0, 1612 ms), 1: the warm one (0.0, 5 ms).
void BM_QuadDelayKernel(benchmark::State& state)
{
    AudioThreadMode mode;
    DelayRig<QuadDelay> rig(kDelayBenchRate, kDelayBenchBlock);
    delayBenchSetup(*rig, state.range(0) == 0 ? 1.0f : 0.0f);
    runDelayBench(state, rig);
}
BENCHMARK(BM_QuadDelayKernel)->Arg(0)->Arg(1);

template <class Kernel>
void BM_DelayReverbKernel(benchmark::State& state)
{
    AudioThreadMode mode;
    DelayRig<Kernel> rig(kDelayBenchRate, kDelayBenchBlock);
    delayBenchSetup(*rig);
    runDelayBench(state, rig);
}
BENCHMARK_TEMPLATE(BM_DelayReverbKernel, DidavuRiredud);
BENCHMARK_TEMPLATE(BM_DelayReverbKernel, VANE_SPRINGREVERB_STEREO::SpringReverb);
BENCHMARK_TEMPLATE(BM_DelayReverbKernel, VaneFreeverb);

// The Delay feeding the Studio Reverb between the host input and output.
void BM_DelayIntoReverbRack(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    AudioThreadMode mode;
    korvane_test::TestDatabase database;
    database.setSampleRate(kDelayBenchRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    korvane_test::insertIntoRack(database, new COMP::QM5Delay());
    korvane_test::insertIntoRack(database, new COMP::StudioReverb());
    korvane_test::HostBlock block(kDelayBenchBlock);
    block.in(0) = block.in(1) = korvane_test::noise(kDelayBenchBlock, 0.3f);
    for (int i = 0; i < 40; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDelayBenchBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayIntoReverbRack);

} // namespace
