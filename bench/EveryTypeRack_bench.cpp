// The product's rack with one of every component type a user can add, in
// one chain behind the fixed components, at 48 kHz in 128-frame host blocks:
// the cost per stereo frame of a plucked note and its decay.
#include "tests/dsp/ModulationRig.h" // AudioThreadMode
#include "tests/korvane/ProductEngine.h"

#include "src/components/Framework/ComponentDescriptor_COMP.h"
#include "src/database/ComponentsDatabase_DB.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace korvane_test;
using namespace QZ::VANE;

constexpr int kBlock = 128;
constexpr float kRate = 48000.0f;

void insertEveryUserType(ProductDatabase& db)
{
    DB::ComponentsDatabase& types = *db.getComponentsDatabase();
    std::vector<unsigned long> ids;
    for (const COMP::ComponentDescriptor* d : types.getOrderedComponentList()) {
        COMP::Component* probe = types.createComponent(static_cast<int>(d->getTableID()));
        if (probe == nullptr)
            continue;
        if (!probe->isFix())
            ids.push_back(d->getTableID());
        types.deleteComponent(probe, true, false);
    }
    for (unsigned long id : ids) {
        if (COMP::Component* c = types.createComponent(static_cast<int>(id)))
            insertIntoRack(db, c);
    }
}

void BM_EveryTypeRack(benchmark::State& state)
{
    const AudioThreadMode mode;
    ProductDatabase db;
    db.setSampleRate(kRate);
    insertEveryUserType(db);
    // One second of a note plucked every 0.2 s, played round.
    const int frames = static_cast<int>(kRate);
    const int pluck = static_cast<int>(0.2f * kRate);
    std::vector<float> note(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i % pluck) / kRate;
        const float phase = 6.2831853f * static_cast<float>(i) / kRate;
        note[static_cast<size_t>(i)] = 0.5f * std::exp(-8.0f * t) * (0.7f * std::sin(110.0f * phase) + 0.3f * std::sin(1760.0f * phase));
    }
    HostBlock block(kBlock, 0.0f, 0.0f);
    int at = 0;
    auto next = [&] {
        for (int n = 0; n < kBlock; ++n) {
            block.in(0)[n] = note[static_cast<size_t>(at)];
            block.in(1)[n] = note[static_cast<size_t>(at)];
            at = (at + 1) % frames;
        }
        block.run(db.audioRack());
    };
    for (int i = 0; i < 40; ++i) // past the fade-in and the first glides
        next();
    for (auto _ : state) {
        next();
        benchmark::DoNotOptimize(block.out(0).data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EveryTypeRack)->Unit(benchmark::kMicrosecond);

} // namespace
