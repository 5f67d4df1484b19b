// The six modulation kernels at 48 kHz in blocks of one control period (128
// frames, a control tick before each), denormals flushed as on the audio
// thread, at their most demanding settings, tempo-synced: the counter
// ns_per_frame is the cost of one stereo frame. Then the six components in
// series through the compiled rack.
#include "tests/dsp/ModulationRig.h"
#include "tests/korvane/EngineFixture.h"

#include "dsp/src/PhaserMXR_DSP.h"
#include "dsp/src/VaneEnsemble_DSP.h"
#include "dsp/src/VanePhaserBT_DSP.h"
#include "dsp/src/VaneTremolo_DSP.h"
#include "dsp/src/ViveziRerereda_DSP.h"
#include "src/components/Ensemble/Ensemble_COMP.h"
#include "src/components/ElectricLady/ElectricLady_COMP.h"
#include "src/components/FlangerTC/FlangerTC_COMP.h"
#include "src/components/OrangePhaser/OrangePhaser_COMP.h"
#include "src/components/PhaserBT/PhaserBT_COMP.h"
#include "src/components/Tremolo/Tremolo_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace QZ::DSP;
using korvane_test::AudioThreadMode;

constexpr int c_iModBlock = 128;
constexpr float c_fModRate = 48000.0f;

// One block that is fed again unchanged on every run. Its 128 samples cover about 1.4 cycles of
// the sine, so the signal jumps at each block boundary, and the kernels see an input that repeats
// every 128 frames.
std::vector<float> modSignal()
{
    std::vector<float> x(c_iModBlock);
    for (int i = 0; i < c_iModBlock; ++i)
        x[i] = static_cast<float>(std::sin(0.07 * i) * 0.5);
    return x;
}

// One overload per kernel type. The benchmark template calls worst on its rig's kernel and the
// compiler picks the match, so a new kernel needs its own overload here before it can be
// registered below.
void worst(VaneTremolo& k)
{
    k.setParamRate(1.0f);
    k.setParamIntens(1.0f);
    k.setParamStereo(true);
    k.setParamTempoSync(true);
}
void worst(VanePhaserBT& k)
{
    k.setParamNotches(5);
    k.setParamColor(1);
    k.setParamColorStrength(0.85f);
    k.setParamDryWet(0.7f);
    k.setParamSync(true);
}
void worst(VaneEnsemble& k)
{
    // The braced list compiles only because all five setters have the same signature; one with a
    // different parameter type has to be called on its own, as the two switches below are.
    for (auto setter : {&VaneEnsemble::setParamVolume, &VaneEnsemble::setParamMix, &VaneEnsemble::setParamStereo,
                        &VaneEnsemble::setParamVibratoDepth, &VaneEnsemble::setParamVibratoRate})
        (k.*setter)(0.8f);
    k.setParamMode(true);
    k.setParamTempoSync(true);
}
void worst(PhaserMXR& k)
{
    k.setParamNotches(8);
    k.setParamColor(1.0f);
    k.setParamSync(true);
}
void worst(ViveziRerereda& k)
{
    k.setParamDepth(1.0f);
    k.setParamColor(1.0f);
    k.setParamDryWet(0.6f);
    k.setParamSync(true);
}
void worst(FlangerTC& k)
{
    k.setIntensity(1.0f);
    k.setWidth(1.0f);
    k.setStereo(true);
    k.setSync(true);
}

// The rig type selects the kernel, and everything before the timed loop is set-up: rate and block
// size first, then the tempo, then the demanding settings.
template <class Rig>
void BM_ModulationKernel(benchmark::State& state)
{
    // Declared first so that it is in force for the warm-up as well as for the timed blocks, until
    // the function returns.
    AudioThreadMode mode;
    Rig rig;
    rig.setRate(c_fModRate, c_iModBlock);
    rig.kernel().onBPMChanged(120.0);
    worst(rig.kernel());
    const std::vector<float> in = modSignal();
    std::vector<float> l(c_iModBlock), r(c_iModBlock);
    // 40 blocks are 5120 frames, about 107 ms at 48 kHz.
    for (int i = 0; i < 40; ++i) // past the ramps and fades
        rig.run(in.data(), in.data(), l.data(), r.data(), c_iModBlock);
    for (auto _ : state) {
        // The same buffer feeds both inputs, while left and right have separate outputs.
        rig.run(in.data(), in.data(), l.data(), r.data(), c_iModBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    // Seconds over frames through the inverted rate. A frame is one stereo pair, so the count is
    // not doubled for two channels.
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * c_iModBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::KernelRig<VaneTremolo>);
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::KernelRig<VanePhaserBT>);
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::KernelRig<VaneEnsemble>);
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::KernelRig<PhaserMXR>);
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::KernelRig<ViveziRerereda>);
// The flanger comes with a rig of its own instead of KernelRig, but the template uses it through
// the same setRate, kernel and run calls.
BENCHMARK_TEMPLATE(BM_ModulationKernel, korvane_test::FlangerRig);

// The six components in series between the host input and output, synced at
// 120 beats per minute, in blocks of one control period through the compiled
// rack.
void BM_ModulationRackSeries(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    AudioThreadMode mode;
    korvane_test::TestDatabase database;
    // The rate is set before any component goes into the rack.
    database.setSampleRate(c_fModRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    // The components are created here and handed to insertIntoRack in this order; nothing in this
    // function deletes them.
    COMP::Component* effects[] = {new COMP::Tremolo(),      new COMP::PhaserBT(),     new COMP::Ensemble(),
                                  new COMP::OrangePhaser(), new COMP::ElectricLady(), new COMP::FlangerTC()};
    // The names run parallel to the effects, and the spelling differs between components:
    // "TempoSync" belongs to the tremolo, "Tempo Sync" to the ensemble. The lookup result is used
    // directly, so every name has to match its parameter exactly. Reordering one array means
    // reordering the other.
    const char* syncs[] = {"TempoSync", "Sync", "Tempo Sync", "Sync", "Sync", "Sync"};
    for (int i = 0; i < 6; ++i) {
        korvane_test::insertIntoRack(database, effects[i]);
        effects[i]->getAudio()->findParameterByName(syncs[i])->setValue(true);
    }
    korvane_test::HostBlock block(c_iModBlock);
    block.in(0) = block.in(1) = modSignal();
    // The same 40-block warm-up as for the single kernels, here through the whole rack.
    for (int i = 0; i < 40; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
    }
    // The figure covers the complete rack run, the host input and output components included, so
    // it is more than the bare sum of six kernels.
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * c_iModBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModulationRackSeries);

} // namespace
