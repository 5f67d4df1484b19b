// The five filter and wah kernels at 48 kHz in blocks of one control period
// (128 frames, a control tick before each), denormals flushed as on the
// audio thread: steady, and for the ProFilter and the Cry Wah also with the
// cutoff or pedal moved every control period (coefficients ramping, the Cry
// Wah rebuilding its stages every sample). The counter ns_per_frame is the
// cost of one stereo frame. Then Wahwah Pedal -> ProFilter -> AutoFilter in
// series through the compiled rack.
#include "tests/dsp/ModulationRig.h"
#include "tests/korvane/EngineFixture.h"

#include "dsp/src/AutoFilter_DSP.h"
#include "dsp/src/FourPoleFilter_DSP.h"
#include "dsp/src/TalkWah_DSP.h"
#include "dsp/src/VaneBaby_DSP.h"
#include "dsp/src/WahWah_DSP.h"
#include "src/components/AutoFilter/AutoFilter_COMP.h"
#include "src/components/ProFilter/ProFilter_COMP.h"
#include "src/components/Wah/Wah_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace QZ::DSP;
using korvane_test::AudioThreadMode;

constexpr int kFilterBlock = 128;
constexpr float kFilterRate = 48000.0f;

std::vector<float> filterSignal()
{
    std::vector<float> x(kFilterBlock);
    for (int i = 0; i < kFilterBlock; ++i)
        x[i] = static_cast<float>(std::sin(0.07 * i) * 0.5);
    return x;
}

// A typical voicing; move(k, t) changes the swept control to t (0..1).
void voice(FourPoleFilter& k)
{
    k.setParamCutOff(0.5f);
    k.setParamResonance(0.8f);
    k.setParamCrossFadeLBH(0.3f);
    k.setParamCrossFade24(0.7f);
}
void move(FourPoleFilter& k, float t) { k.setParamCutOff(t); }
void voice(WahWah& k) { k.setParamPedal(0.5f); }
void voice(VaneBaby& k) { k.setParamPedal(0.5f); }
void move(VaneBaby& k, float t) { k.setParamPedal(t); }
void voice(TalkWah& k)
{
    k.setParamMouth(0.4f);
    k.setParamTrbl(true);
}
void voice(AutoFilter& k)
{
    for (auto setter : {&AutoFilter::setParamSens, &AutoFilter::setParamRange, &AutoFilter::setParamPeak,
                        &AutoFilter::setParamMode, &AutoFilter::setParamAttack, &AutoFilter::setParamRelease})
        (k.*setter)(0.5f);
    k.setParamUpDown(true);
    k.setParamWet(1.0f);
}

template <class Kernel, bool Moving>
void BM_FilterKernel(benchmark::State& state)
{
    AudioThreadMode mode;
    korvane_test::KernelRig<Kernel> rig;
    rig.setRate(kFilterRate, kFilterBlock);
    voice(rig.kernel());
    const std::vector<float> in = filterSignal();
    std::vector<float> l(kFilterBlock), r(kFilterBlock);
    for (int i = 0; i < 40; ++i) // past the ramps
        rig.run(in.data(), in.data(), l.data(), r.data(), kFilterBlock);
    int period = 0;
    for (auto _ : state) {
        if constexpr (Moving)
            move(rig.kernel(), 0.2f + 0.6f * static_cast<float>(++period % 2));
        rig.run(in.data(), in.data(), l.data(), r.data(), kFilterBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFilterBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_FilterKernel, FourPoleFilter, false);
BENCHMARK_TEMPLATE(BM_FilterKernel, FourPoleFilter, true);
BENCHMARK_TEMPLATE(BM_FilterKernel, WahWah, false);
BENCHMARK_TEMPLATE(BM_FilterKernel, VaneBaby, false);
BENCHMARK_TEMPLATE(BM_FilterKernel, VaneBaby, true);
BENCHMARK_TEMPLATE(BM_FilterKernel, TalkWah, false);
BENCHMARK_TEMPLATE(BM_FilterKernel, AutoFilter, false);

// Wahwah Pedal -> ProFilter -> AutoFilter between the host input and output,
// in blocks of one control period through the compiled rack.
void BM_FilterRackChain(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    AudioThreadMode mode;
    korvane_test::TestDatabase database;
    database.setSampleRate(kFilterRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    for (COMP::Component* effect : {static_cast<COMP::Component*>(new COMP::Wah()),
                                    static_cast<COMP::Component*>(new COMP::ProFilter()),
                                    static_cast<COMP::Component*>(new COMP::AutoFilter())})
        korvane_test::insertIntoRack(database, effect);
    korvane_test::HostBlock block(kFilterBlock);
    block.in(0) = block.in(1) = filterSignal();
    for (int i = 0; i < 40; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFilterBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FilterRackChain);

} // namespace
