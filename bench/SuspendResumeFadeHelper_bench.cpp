// The faded buffer function around a pass-through kernel: cost per stereo
// frame while running (unity gains), during a fade (linear cross-fade) and
// while bypassed (input copy), for slices of one control period.
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/Framework/ComponentAudioDataBase_COMP.h"
#include "src/components/Framework/SuspendResumeFadeHelper_COMP.h"

#include <benchmark/benchmark.h>

namespace {

using namespace QZ::VANE::COMP;

struct PassData : ComponentAudioDataBase<2, 2> {
    void registerAtTimeInfoManager(QZ::DSP::TimeInfoManager&) override {}
};

struct PassAU {
    static int doBuffer(ComponentAudioData* data, AudioSystemData*, int frames)
    {
        auto* d = static_cast<PassData*>(data);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < frames; ++i)
                d->m_pOutputs[c][i] = d->m_pInputs[c][i];
        }
        return frames;
    }
};

using Faded = SuspendResumeFadeHelper<PassData, PassAU>;

void runSlices(benchmark::State& state, bool fading, bool bypassed)
{
    constexpr int kFrames = 128;
    alignas(32) static float in0[kFrames];
    alignas(32) static float in1[kFrames];
    for (int i = 0; i < kFrames; ++i) {
        in0[i] = 0.001f * static_cast<float>(i);
        in1[i] = -in0[i];
    }
    PassData data;
    data.m_pInputs[0] = in0;
    data.m_pInputs[1] = in1;
    AudioSystemData system;
    // A 4410-frame fade at 44100 Hz moves the gain by 128/4410 per slice.
    const float step = 128.0f / 4410.0f;
    float gain = 0.0f;
    for (auto _ : state) {
        float start = 1.0f;
        float end = 1.0f;
        if (bypassed) {
            start = end = 0.0f;
        } else if (fading) {
            start = gain;
            end = gain + step;
            gain = end >= 1.0f ? 0.0f : end;
        }
        benchmark::DoNotOptimize(Faded::doFaded(&data, &system, kFrames, start, end));
        benchmark::ClobberMemory();
    }
    // Seconds per stereo frame (shown with an SI prefix, n for nanoseconds).
    state.counters["per_frame"] = benchmark::Counter(kFrames,
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FadedPassThroughSteady(benchmark::State& state) { runSlices(state, false, false); }
void BM_FadedPassThroughDuringFade(benchmark::State& state) { runSlices(state, true, false); }
void BM_FadedPassThroughBypassed(benchmark::State& state) { runSlices(state, false, true); }

} // namespace

BENCHMARK(BM_FadedPassThroughSteady);
BENCHMARK(BM_FadedPassThroughDuringFade);
BENCHMARK(BM_FadedPassThroughBypassed);
