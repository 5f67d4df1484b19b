// The tube amplifier kernels at 48 kHz in blocks of 128 frames, with the
// audio thread's floating-point mode (denormals flushed, rounding toward
// minus infinity): the cost per stereo frame with a flat load and with a
// cabinet's load, the cost of a set of knob changes taken up at a tick, and
// silence after a loud burst (which must not fall into denormals).
#include "dsp/src/VaneAC30_DSP.h"
#include "dsp/src/VaneBassman_DSP.h"
#include "dsp/src/VaneFender_DSP.h"
#include "dsp/src/VaneJCM_DSP.h"
#include "dsp/src/RadoZev_DSP.h"
#include "dsp/src/VaneRectifier_DSP.h"
#include "dsp/src/VaneSVT_DSP.h"
#include "dsp/src/VaneZeruz_DSP.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"
#include "tests/support/SpeakerRows.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#include <xmmintrin.h>

namespace {

using namespace QZ::DSP;

constexpr float c_benchRate = 48000.0f;
constexpr int c_benchBlock = 128;

// The audio thread's MXCSR: flush to zero, denormals are zero, round down.
class AudioThreadMode {
public:
    AudioThreadMode() : m_uSaved(_mm_getcsr()) { _mm_setcsr((m_uSaved & ~0x6000u) | 0x8040u | 0x2000u); }
    ~AudioThreadMode() { _mm_setcsr(m_uSaved); }

private:
    unsigned m_uSaved;
};

template <class Kernel>
std::unique_ptr<Kernel> benchKernel(bool cabinet)
{
    WaveshapingTables::init();
    auto kernel = std::make_unique<Kernel>();
    kernel->init();
    kernel->m_fSampleRate = c_benchRate;
    kernel->m_iControlPeriod = c_benchBlock;
    kernel->updateRateDependantValues();
    if constexpr (requires(Kernel& k) { k.setParamMode(0); })
        kernel->setParamMode(0);
    kernel->setCabinetImpedance(cabinet ? 3 : 0, cabinet ? korvane_test::kResonantSpeakerRow : nullptr);
    kernel->resume();
    return kernel;
}

// A plucked-string-like test tone: two partials under a decaying envelope,
// restarted every half second.
std::vector<float> guitarBlock(int start)
{
    std::vector<float> x(c_benchBlock);
    for (int i = 0; i < c_benchBlock; ++i) {
        const int n = (start + i) % 24000;
        const double t = n / static_cast<double>(c_benchRate);
        x[i] = static_cast<float>(0.3 * std::exp(-4.0 * t) * (std::sin(2 * M_PI * 196.0 * t) + 0.4 * std::sin(2 * M_PI * 392.0 * t)));
    }
    return x;
}

template <class Kernel>
void processBlocks(benchmark::State& state, Kernel& kernel, const std::vector<std::vector<float>>& blocks)
{
    std::vector<float> left(c_benchBlock), right(c_benchBlock);
    float* out[2] = {left.data(), right.data()};
    size_t b = 0;
    for (auto _ : state) {
        const float* in[2] = {blocks[b].data(), blocks[b].data()};
        kernel.onControlRate();
        kernel.processBuffer(in, out, c_benchBlock);
        benchmark::DoNotOptimize(left.data());
        b = (b + 1) % blocks.size();
    }
    state.SetItemsProcessed(state.iterations() * c_benchBlock);
}

std::vector<std::vector<float>> guitarBlocks()
{
    std::vector<std::vector<float>> blocks;
    for (int b = 0; b < 375; ++b)
        blocks.push_back(guitarBlock(b * c_benchBlock));
    return blocks;
}

// ns per stereo frame: the reciprocal of items per second.
template <class Kernel>
void BM_TubeKernel(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<Kernel>(state.range(0) != 0);
    processBlocks(state, *kernel, guitarBlocks());
}
BENCHMARK_TEMPLATE(BM_TubeKernel, VaneZeruz)->ArgName("cabinet")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_TubeKernel, VaneAC30)->ArgName("cabinet")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_TubeKernel, VaneBassman)->ArgName("cabinet")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_TubeKernel, VaneJCM)->ArgName("cabinet")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_TubeKernel, VaneRectifier)->ArgName("cabinet")->Arg(0)->Arg(1);

// The Daruz Uvi with its reverb and vibrato off (0) or both on (1), with a
// flat load or a cabinet's.
void BM_DaruzUvi(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<VaneFender>(state.range(1) != 0);
    // The new rate reaches the springs at the first tick.
    DelayMemory memory;
    memory.reserve(VaneFender::reverbStorageFloatsFor(c_benchRate));
    kernel->setReverbStorage(memory.data(), memory.size());
    const bool effects = state.range(0) != 0;
    kernel->setParamReverbOn(effects);
    kernel->setParamVibratoOn(effects);
    processBlocks(state, *kernel, guitarBlocks());
}
BENCHMARK(BM_DaruzUvi)->ArgNames({"effects", "cabinet"})->ArgsProduct({{0, 1}, {0, 1}});

// The DadiZO with its graphic equaliser off (one section vector) and on
// (three).
void BM_DadiZO(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<VaneSVT>(state.range(0) != 0);
    kernel->setParamGraphicOn(state.range(1) != 0);
    processBlocks(state, *kernel, guitarBlocks());
}
BENCHMARK(BM_DadiZO)->ArgNames({"cabinet", "eq"})->ArgsProduct({{0, 1}, {0, 1}});

// The Rado Zev with its ensemble off and on (chorus).
void BM_RadoZev(benchmark::State& state)
{
    const AudioThreadMode mode;
    std::vector<float> memory(static_cast<size_t>(VaneEnsemble::delayFramesFor(c_benchRate)));
    auto kernel = benchKernel<RadoZev>(state.range(0) != 0);
    kernel->setDelayStorage(memory.data(), static_cast<int32_t>(memory.size()));
    if (state.range(1) != 0)
        kernel->setParamVibChorSwitch(RadoZev::eChorus);
    processBlocks(state, *kernel, guitarBlocks());
}
BENCHMARK(BM_RadoZev)->ArgNames({"cabinet", "ensemble"})->ArgsProduct({{0, 1}, {0, 1}});

// Silence after a loud burst: the states decay without denormal slowdown.
template <class Kernel>
void BM_TubeKernelSilenceAfterBurst(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<Kernel>(true);
    std::vector<float> burst(c_benchBlock, 0.0f);
    for (int i = 0; i < c_benchBlock; ++i)
        burst[i] = (i % 2) != 0 ? 1.0f : -1.0f;
    std::vector<std::vector<float>> blocks = {burst};
    std::vector<float> left(c_benchBlock), right(c_benchBlock);
    float* out[2] = {left.data(), right.data()};
    for (int b = 0; b < 20; ++b) {
        const float* in[2] = {burst.data(), burst.data()};
        kernel->onControlRate();
        kernel->processBuffer(in, out, c_benchBlock);
    }
    processBlocks(state, *kernel, {std::vector<float>(c_benchBlock, 0.0f)});
}
BENCHMARK_TEMPLATE(BM_TubeKernelSilenceAfterBurst, VaneZeruz);
BENCHMARK_TEMPLATE(BM_TubeKernelSilenceAfterBurst, VaneJCM);
BENCHMARK_TEMPLATE(BM_TubeKernelSilenceAfterBurst, VaneRectifier);

// Every knob of the Zeruz moved, then the tick that takes the changes up.
void BM_TubeKernelSettersAndTick(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<VaneZeruz>(false);
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 0.9f ? 0.0f : v + 0.1f;
        kernel->setParamVolume1(v);
        kernel->setParamVolume2(v);
        kernel->setParamBass(v);
        kernel->setParamMid(v);
        kernel->setParamTreble(v);
        kernel->setParamPresence(v);
        kernel->setParamVariac(v);
        kernel->setParamSag(v);
        kernel->setParamResponse(v);
        kernel->setParamBias(v);
        kernel->onControlRate();
        benchmark::DoNotOptimize(kernel->gridBias());
    }
}
BENCHMARK(BM_TubeKernelSettersAndTick);

// A new speaker load handed over and taken up at a tick.
void BM_TubeKernelSpeakerLoad(benchmark::State& state)
{
    const AudioThreadMode mode;
    auto kernel = benchKernel<VaneZeruz>(false);
    for (auto _ : state) {
        kernel->setCabinetImpedance(3, korvane_test::kResonantSpeakerRow);
        kernel->onControlRate();
        benchmark::DoNotOptimize(kernel->outputCoupling());
    }
}
BENCHMARK(BM_TubeKernelSpeakerLoad);

} // namespace
