// Kernels with a path chosen by the processor's instruction sets, on that
// path and held to the baseline x86-64 one (the two give the same bits): the
// input noise reduction in time per stereo frame, 48 kHz, 128-frame periods.
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"
#include "tests/dsp/ModulationRig.h" // AudioThreadMode

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace QZ::DSP;

constexpr int kPathPeriod = 128;

// Arguments: held to the baseline path (1) or not (0); a loud tone (0) that
// keeps the gate open, or silence (1) that keeps it closed.
void BM_NoiseReductionPath(benchmark::State& state)
{
    korvane_test::AudioThreadMode mode;
    CpuFeatures::holdToBaseline(state.range(0) != 0);
    alignas(32) static NoiseReduction kernel;
    kernel.init();
    kernel.m_fSampleRate = 48000.0f;
    kernel.m_iControlPeriod = kPathPeriod;
    kernel.updateRateDependantValues();
    kernel.setParamThreshold(0.5f);
    kernel.setParamRelease(0.5f);
    kernel.setParamHissFilter(0.5f); // as Audio In runs it
    kernel.resume();
    alignas(32) float inL[kPathPeriod], inR[kPathPeriod], outL[kPathPeriod], outR[kPathPeriod];
    const float level = state.range(1) != 0 ? 0.0f : 1.0f;
    for (int i = 0; i < kPathPeriod; ++i) {
        inL[i] = level * 0.5f * std::sin(0.07f * static_cast<float>(i));
        inR[i] = level * 0.45f * std::sin(0.071f * static_cast<float>(i));
    }
    const float* in[2] = {inL, inR};
    float* out[2] = {outL, outR};
    for (auto _ : state) {
        kernel.onControlRate();
        kernel.processBuffer(in, out, kPathPeriod);
        benchmark::ClobberMemory();
    }
    CpuFeatures::holdToBaseline(false);
    state.counters["per_frame"] = benchmark::Counter(kPathPeriod, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_NoiseReductionPath)->ArgNames({"baseline", "silence"})->ArgsProduct({{0, 1}, {0, 1}});
