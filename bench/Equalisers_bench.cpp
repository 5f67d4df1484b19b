// The equaliser kernels at 48 kHz in blocks of 128 stereo frames, with the
// audio thread's floating-point mode: the cost per frame with settled
// settings and while a ramp runs (a setter before every block, so the
// parametric EQ rebuilds its coefficients every sample), the graphic EQ's
// response curve for a control 512 pixels wide, and the chain shelving ->
// parametric -> graphic, as kernels and as components through the compiled
// rack. The counter ns_per_frame is the cost of one stereo frame.
#include "tests/dsp/ModulationRig.h"
#include "tests/korvane/EngineFixture.h"

#include "dsp/src/EQ_Graphic_DSP.h"
#include "dsp/src/EQ_Param_DSP.h"
#include "dsp/src/EQ_Shelf_DSP.h"
#include "src/components/EQ_Graphic/EQ_Graphic_COMP.h"
#include "src/components/EQ_Param/EQ_Param_COMP.h"
#include "src/components/EQ_Shelf/EQ_Shelf_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace QZ::DSP;

constexpr float kEQBenchRate = 48000.0f;
constexpr int kEQBenchBlock = 128;

void shape(EQ_Shelf& k, float x)
{
    k.setFreq_1(0.3f);
    k.setGain_1(x);
    k.setFreq_2(0.7f);
    k.setGain_2(1.0f - x);
    k.setVolume(0.5f);
}

void shape(EQ_Param& k, float x)
{
    k.setFreq_1(0.35f);
    k.setGain_1(x);
    k.setBandwidth_1(0.5f);
    k.setFreq_2(0.65f);
    k.setGain_2(1.0f - x);
    k.setBandwidth_2(0.3f);
    k.setVolume(0.5f);
}

void shape(EQ_Graphic& k, float x)
{
    k.setPitchMin(0.5f);
    k.setPitchMax(0.5f);
    k.setGainRange(0.5f);
    for (int b = 0; b < EQ_Graphic::kBands; ++b)
        k.setGain(b, (b % 2) != 0 ? x : 1.0f - x);
    k.setVolume(0.5f);
}

template <class Kernel>
std::unique_ptr<Kernel> benchEQ()
{
    auto kernel = std::make_unique<Kernel>();
    kernel->init();
    kernel->m_fSampleRate = kEQBenchRate;
    kernel->m_iControlPeriod = kEQBenchBlock;
    kernel->updateRateDependantValues();
    shape(*kernel, 0.7f);
    kernel->resume();
    return kernel;
}

void reportTimePerFrame(benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEQBenchBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A guitar-like tone: two partials under a decaying envelope.
std::vector<float> toneBlock(int start)
{
    std::vector<float> x(kEQBenchBlock);
    for (int i = 0; i < kEQBenchBlock; ++i) {
        const double t = ((start + i) % 24000) / static_cast<double>(kEQBenchRate);
        x[i] = static_cast<float>(0.3 * std::exp(-4.0 * t) * (std::sin(2 * M_PI * 196.0 * t) + 0.4 * std::sin(2 * M_PI * 392.0 * t)));
    }
    return x;
}

// ramping: a new setting before every block keeps a ramp running.
template <class Kernel>
void BM_EQKernel(benchmark::State& state)
{
    const korvane_test::AudioThreadMode mode;
    auto kernel = benchEQ<Kernel>();
    const bool ramping = state.range(0) != 0;
    const std::vector<float> in = toneBlock(0);
    std::vector<float> left(kEQBenchBlock), right(kEQBenchBlock);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    int block = 0;
    for (auto _ : state) {
        if (ramping)
            shape(*kernel, (++block % 2) != 0 ? 0.2f : 0.8f);
        kernel->onControlRate();
        kernel->processBuffer(inputs, outputs, kEQBenchBlock);
        benchmark::DoNotOptimize(left.data());
    }
    reportTimePerFrame(state);
}
BENCHMARK_TEMPLATE(BM_EQKernel, EQ_Shelf)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_EQKernel, EQ_Param)->ArgName("ramping")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_EQKernel, EQ_Graphic)->ArgName("ramping")->Arg(0)->Arg(1);

void BM_EQGraphicCurve(benchmark::State& state)
{
    auto kernel = benchEQ<EQ_Graphic>();
    std::vector<unsigned> rows(512);
    for (auto _ : state) {
        kernel->getFilterCurve(rows.data(), 512, 200, true);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_EQGraphicCurve);

void BM_EQChain(benchmark::State& state)
{
    const korvane_test::AudioThreadMode mode;
    auto shelf = benchEQ<EQ_Shelf>();
    auto param = benchEQ<EQ_Param>();
    auto graphic = benchEQ<EQ_Graphic>();
    const std::vector<float> in = toneBlock(0);
    std::vector<float> left(kEQBenchBlock), right(kEQBenchBlock);
    const float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    const float* chained[2] = {left.data(), right.data()};
    for (auto _ : state) {
        shelf->onControlRate();
        param->onControlRate();
        graphic->onControlRate();
        shelf->processBuffer(inputs, outputs, kEQBenchBlock);
        param->processBuffer(chained, outputs, kEQBenchBlock);
        graphic->processBuffer(chained, outputs, kEQBenchBlock);
        benchmark::DoNotOptimize(left.data());
    }
    reportTimePerFrame(state);
}
BENCHMARK(BM_EQChain);

// The three components in series between the host input and output, every
// band away from flat, through the compiled rack in blocks of one control
// period.
void BM_EQRackChain(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    const korvane_test::AudioThreadMode mode;
    korvane_test::TestDatabase database;
    database.setSampleRate(kEQBenchRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    COMP::Component* chain[] = {new COMP::EQ_Shelf(), new COMP::EQ_Param(), new COMP::EQ_Graphic()};
    const char* shaped[] = {"Lo Gain", "Hi Gain", "Gain 1", "Gain 2", "Band 1", "Band 4", "Band 8"};
    for (COMP::Component* component : chain) {
        korvane_test::insertIntoRack(database, component);
        for (const char* name : shaped) {
            if (COMP::ParameterBase* p = component->getAudio()->findParameterByName(name))
                p->setValue(0.8f);
        }
    }
    korvane_test::HostBlock block(kEQBenchBlock);
    block.in(0) = block.in(1) = toneBlock(0);
    for (int i = 0; i < 40; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
    }
    reportTimePerFrame(state);
}
BENCHMARK(BM_EQRackChain);

} // namespace
