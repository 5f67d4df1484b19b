// The cabinet kernel at 48 kHz in control periods of 128 frames: cost per
// stereo frame with 1, 2, 4 and 8 cabinets, room off and on, and the worst
// control period, in which eight filter changes end together (eight cascades
// computed at one tick).
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/VaneCabinet_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using QZ::DSP::VaneCabinet;

constexpr int kCabPeriod = 128;

struct CabinetBench {
    QZ::DSP::DelayMemory memory;
    std::unique_ptr<VaneCabinet> kernel{new VaneCabinet};
    std::vector<float> inL, inR, outL, outR;

    CabinetBench(int voices, bool room)
        : inL(kCabPeriod), inR(kCabPeriod), outL(kCabPeriod), outR(kCabPeriod)
    {
        for (int i = 0; i < kCabPeriod; ++i) {
            inL[i] = 0.5f * static_cast<float>(std::sin(0.07 * i));
            inR[i] = 0.3f * static_cast<float>(std::sin(0.11 * i));
        }
        kernel->init();
        kernel->setStorage(memory.reserve(VaneCabinet::kStorageFloats));
        kernel->m_fSampleRate = 48000.0f;
        kernel->m_iControlPeriod = kCabPeriod;
        kernel->updateRateDependantValues();
        kernel->resume();
        kernel->setParamMasterVolume(1.0f);
        for (int slot = 0; slot < voices; ++slot) {
            kernel->setParamCabType(slot, (3 * slot) % 21); // microphone-dependent rows
            kernel->setParamVolume(slot, 0.5f);
            kernel->setParamPan(slot, slot / 7.0f);
            kernel->setParamRoom(slot, room ? 0.3f : 0.0f);
            kernel->setParamCabOn(slot, true);
            kernel->setParamDistance(slot, slot / 8.0f);
        }
        for (int p = 0; p < 40; ++p)
            period();
    }

    void period()
    {
        kernel->onControlRate();
        const float* in[2] = {inL.data(), inR.data()};
        float* out[2] = {outL.data(), outR.data()};
        kernel->processBuffer(in, out, kCabPeriod);
    }
};

// Time per iteration is one control period; the counter gives nanoseconds
// per stereo frame.
void reportPerFrame(benchmark::State& state)
{
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kCabPeriod),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VaneCabinet(benchmark::State& state)
{
    CabinetBench bench(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        bench.period();
        benchmark::DoNotOptimize(bench.outL.data());
    }
    reportPerFrame(state);
}
BENCHMARK(BM_VaneCabinet)->ArgNames({"voices", "room"})->ArgsProduct({{1, 2, 4, 8}, {0, 1}});

// The period in which eight pending filter changes end: each slot's cascade
// is computed from its row at that tick.
void BM_VaneCabinetEightFilterChanges(benchmark::State& state)
{
    CabinetBench bench(8, true);
    int mic = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mic = (mic + 1) % 4;
        for (int slot = 0; slot < 8; ++slot)
            bench.kernel->setParamMicType(slot, mic);
        // Fade-out ramps run to one period before their end.
        for (int p = 0; p < 100; ++p) {
            bench.period();
            if (bench.kernel->getRamp().ticksLeft() == 1)
                break;
        }
        state.ResumeTiming();
        bench.period();
        benchmark::DoNotOptimize(bench.outL.data());
    }
    reportPerFrame(state);
}
BENCHMARK(BM_VaneCabinetEightFilterChanges);

} // namespace
