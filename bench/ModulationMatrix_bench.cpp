// One control period of the modulation matrix: every target's sum of
// amount x modulator value, with the modulators moving each period so that
// every target's offset changes and its value is sent.
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Framework/Parameter_COMP.h"
#include "src/database/ModulationDatabase_DB.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_ModulationMatrixControlPeriod(benchmark::State& state)
{
    const auto connections = static_cast<int>(state.range(0));
    // Four modulators; each target takes up to four connections.
    constexpr int kModulators = 4;
    QZ::VANE::DB::ModulationDatabase matrix;
    std::vector<std::unique_ptr<QZ::VANE::COMP::Modulator>> modulators;
    for (int i = 0; i < kModulators; ++i) {
        modulators.push_back(std::make_unique<QZ::VANE::COMP::Modulator>());
        matrix.addModulator(modulators.back().get());
    }
    std::vector<std::unique_ptr<QZ::VANE::COMP::Parameter<float>>> targets;
    for (int i = 0; i < connections; ++i) {
        if (i % kModulators == 0)
            targets.push_back(std::make_unique<QZ::VANE::COMP::Parameter<float>>("Target", "Tg", nullptr));
        matrix.setModulationConnection(modulators[static_cast<size_t>(i % kModulators)].get(), targets.back().get(),
                                       0.25f);
    }
    float phase = 0.0f;
    for (auto _ : state) {
        phase = phase > 0.9f ? -0.9f : phase + 0.01f;
        for (auto& modulator : modulators)
            modulator->setValue(phase);
        matrix.fireModulations();
    }
    state.SetItemsProcessed(state.iterations() * connections);
}
BENCHMARK(BM_ModulationMatrixControlPeriod)->Arg(0)->Arg(16)->Arg(128);

} // namespace
