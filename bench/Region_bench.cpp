// Region union and difference of many small rectangles, as the form
// manager's invalidation builds them.
#include "gp/src/Common/Region_GP.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using QZ::GP::Rect;
using QZ::GP::Region;

std::vector<Rect> scatteredRects(int count)
{
    std::mt19937 rng(1234);
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        const int x = int(rng() % 1000), y = int(rng() % 700);
        rects.emplace_back(x, y, x + 5 + int(rng() % 40), y + 5 + int(rng() % 30));
    }
    return rects;
}

// Arg: rectangles united one by one into one region.
void BM_Region_Union(benchmark::State& state)
{
    Region::init();
    const std::vector<Rect> rects = scatteredRects(int(state.range(0)));
    for (auto _ : state) {
        Region area;
        for (const Rect& r : rects)
            Region::add(area, area, Region(r));
        benchmark::DoNotOptimize(area.getCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Region::deInit();
}
BENCHMARK(BM_Region_Union)->RangeMultiplier(10)->Range(1, 1000);

// Arg: rectangles subtracted one by one from a 1000 x 700 window.
void BM_Region_Difference(benchmark::State& state)
{
    Region::init();
    const std::vector<Rect> rects = scatteredRects(int(state.range(0)));
    for (auto _ : state) {
        Region area(Rect(0, 0, 1000, 700));
        for (const Rect& r : rects)
            Region::sub(area, area, Region(r));
        benchmark::DoNotOptimize(area.getCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Region::deInit();
}
BENCHMARK(BM_Region_Difference)->RangeMultiplier(10)->Range(1, 1000);

} // namespace
