// The parallel paths in the compiled rack at 48 kHz: a Split and a
// CrossOver, each with empty (pass-through) paths, between the host input
// and output, in host blocks of one control period (128 frames). The counter
// ns_per_frame is the cost of one stereo frame through the whole rack (host
// input, A, B, Mix, host output).
#include "tests/dsp/ModulationRig.h" // AudioThreadMode
#include "tests/korvane/ProductRack.h"
#include "src/components/CrossOver/CrossOverA_COMP.h"
#include "src/components/CrossOver/CrossOverB_COMP.h"
#include "src/components/CrossOver/CrossOverMix_COMP.h"
#include "src/components/Split/SplitA_COMP.h"
#include "src/components/Split/SplitB_COMP.h"
#include "src/components/Split/SplitMix_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kRoutingBenchBlock = 128;
constexpr float kRoutingBenchRate = 48000.0f;

template <class A>
void BM_RoutingRack(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    using korvane_test::describe;
    korvane_test::AudioThreadMode mode;
    korvane_test::TestDatabase database(
        {describe<COMP::SplitA>("Split A"), describe<COMP::SplitB>("Split B"), describe<COMP::SplitMix>("Split Mix"),
         describe<COMP::CrossOverA>("CrossOver A"), describe<COMP::CrossOverB>("CrossOver B"),
         describe<COMP::CrossOverMix>("CrossOver Mix")});
    database.setSampleRate(kRoutingBenchRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    auto* out = new korvane_test::HostOutComponent();
    korvane_test::insertIntoRack(database, out);
    database.rack().insertComponent(database.getComponentsDatabase()->createComponent(A::kTableID), out, false,
                                    false, true);
    korvane_test::HostBlock block(kRoutingBenchBlock);
    for (int i = 0; i < kRoutingBenchBlock; ++i)
        block.in(0)[i] = block.in(1)[i] = 0.3f * std::sin(0.05f * i);
    for (int i = 0; i < 40; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
        benchmark::DoNotOptimize(block.out(1).data());
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRoutingBenchBlock,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_RoutingRack, QZ::VANE::COMP::SplitA);
BENCHMARK_TEMPLATE(BM_RoutingRack, QZ::VANE::COMP::CrossOverA);

} // namespace
