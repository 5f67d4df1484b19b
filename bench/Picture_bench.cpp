// Picture fills (scalar against SSE2), copies and stretched drawing, in
// pixels per second.
#include "uia/src/Services/Picture_UIA.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using QZ::GP::Rect;
using QZ::UIA::Picture;

constexpr int kFillRows = 32;

void reportPixels(benchmark::State& state, int64_t perIteration)
{
    state.counters["pixels"] = benchmark::Counter(double(state.iterations() * perIteration), benchmark::Counter::kIsRate);
}

// Args: routine (0 scalar, 1 SSE2), alpha, width. Each iteration fills
// width x 32 pixels of a 4096-wide picture, starting one pixel in so the
// rows are not aligned.
void BM_Picture_Fill(benchmark::State& state)
{
    const bool sse2 = state.range(0) != 0;
    const auto colour = uint32_t(state.range(1)) << 24 | 0x00336699u;
    const auto width = int32_t(state.range(2));
    Picture p;
    p.setSize(4097, kFillRows, true);
    p.clear(0xFF808080u);
    for (auto _ : state) {
        if (sse2)
            p.fillAreaUC_ISSE2(1, 0, width, kFillRows, colour);
        else
            p.fillAreaUC_SCALAR(1, 0, width, kFillRows, colour);
        benchmark::ClobberMemory();
    }
    reportPixels(state, int64_t(width) * kFillRows);
}
BENCHMARK(BM_Picture_Fill)->ArgsProduct({{0, 1}, {0, 128, 255}, {1, 4, 16, 64, 256, 1024, 4096}});

// Arg: 1 for a source with alpha channel (the copy blend), 0 for row moves.
void BM_Picture_Copy(benchmark::State& state)
{
    Picture source, dest;
    source.setSize(512, 512, true);
    dest.setSize(512, 512, true);
    for (int i = 0; i < 512 * 512; ++i)
        source.getData()[i] = uint32_t(i * 2654435761u);
    source.setAlphaChannel(state.range(0) != 0);
    for (auto _ : state) {
        dest.copyArea(0, 0, 512, 512, source, 0, 0);
        benchmark::ClobberMemory();
    }
    reportPixels(state, 512 * 512);
}
BENCHMARK(BM_Picture_Copy)->Arg(0)->Arg(1);

// A 30 x 30 skin picture with 10-pixel borders stretched over 1000 x 700.
void BM_Picture_PutStretched(benchmark::State& state)
{
    Picture skin, dest;
    skin.setSize(30, 30, true);
    skin.clear(0xFF405060u);
    skin.setHorzResizable(true);
    skin.setVertResizable(true);
    skin.setFixedLeft(10);
    skin.setFixedRight(10);
    skin.setFixedTop(10);
    skin.setFixedBottom(10);
    dest.setSize(1000, 700, true);
    for (auto _ : state) {
        dest.putStretched(Rect(0, 0, 1000, 700), skin, 0, nullptr);
        benchmark::ClobberMemory();
    }
    reportPixels(state, 1000 * 700);
}
BENCHMARK(BM_Picture_PutStretched);

} // namespace
