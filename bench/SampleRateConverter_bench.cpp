// Converter throughput per mode and quality, in stereo input frames per
// second (items per second), over blocks of 512 input frames. The factor-2
// modes are set against the cheapest generic kernel (quality 0) at a ratio
// just off 2 and 1/2, which produces the same number of outputs.
#include "ab/src/AudioBlock_AB.h"
#include "ab/src/SampleRateConverter_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>

using QZ::AB::AudioBlock;
using QZ::DSP::SampleRateConverter;

namespace {

void convertStereo(benchmark::State& state, float inRate, float outRate, SampleRateConverter::eQuality quality)
{
    constexpr uint32_t kBlock = 512;
    SampleRateConverter src;
    src.init(inRate, outRate, 2, quality);
    AudioBlock in, out;
    in.allocateBuffers(2, kBlock);
    // Room for one block's output plus 8 spare frames, as the count can vary from call to call:
    // 44100 to 48000 gives 557.28, rounded up to 558, so 566.
    out.allocateBuffers(2, uint32_t(std::ceil(kBlock * outRate / inRate)) + 8);
    // The second channel runs one sample ahead, so the two do not carry equal data.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
            in.getChannel(c)[i] = std::sin(0.01f * float(i + c));
    for (auto _ : state) {
        // Asked anew before each convert: with a ratio that gives 557.28 outputs per block, the
        // count cannot be the same every time.
        out.setFrameCount(src.getOutputFramesFor(kBlock));
        src.convert(in, out);
        benchmark::DoNotOptimize(out.getChannel(0)[0]);
    }
    // Counts input frames, so conversions with different output rates are compared by the same
    // amount of input.
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
    state.SetLabel(std::to_string(int(inRate)) + " -> " + std::to_string(int(outRate)));
}

} // namespace

static void BM_SrcBypass(benchmark::State& s) { convertStereo(s, 44100, 44100, SampleRateConverter::eQualityHigh); }
static void BM_SrcDouble(benchmark::State& s) { convertStereo(s, 44100, 88200, SampleRateConverter::eQualityHigh); }
static void BM_SrcHalf(benchmark::State& s) { convertStereo(s, 88200, 44100, SampleRateConverter::eQualityHigh); }
static void BM_SrcIntegerUp3(benchmark::State& s) { convertStereo(s, 44100, 132300, SampleRateConverter::eQualityHigh); }
static void BM_SrcIntegerDown3(benchmark::State& s) { convertStereo(s, 132300, 44100, SampleRateConverter::eQualityHigh); }
static void BM_SrcGenericUp(benchmark::State& s)
{
    // The registered argument, 0 to 2, is cast straight to the quality enumeration.
    convertStereo(s, 44100, 48000, SampleRateConverter::eQuality(s.range(0)));
}
static void BM_SrcGenericDown(benchmark::State& s)
{
    convertStereo(s, 48000, 44100, SampleRateConverter::eQuality(s.range(0)));
}
static void BM_SrcGenericDown96(benchmark::State& s)
{
    convertStereo(s, 96000, 44100, SampleRateConverter::eQuality(s.range(0)));
}

static void BM_SrcGenericNearDouble(benchmark::State& s)
{
    // 88199 / 44100 is about 1.99998, so a block still gives nearly 1024 frames, but the ratio is
    // not the exact 2 of BM_SrcDouble.
    convertStereo(s, 44100, 88199, SampleRateConverter::eQualityLow);
}
static void BM_SrcGenericNearHalf(benchmark::State& s)
{
    // 44101 / 88200 is about 0.50001, or 256.006 frames a block against the 256 of BM_SrcHalf.
    convertStereo(s, 88200, 44101, SampleRateConverter::eQualityLow);
}

BENCHMARK(BM_SrcBypass);
BENCHMARK(BM_SrcDouble);
BENCHMARK(BM_SrcHalf);
BENCHMARK(BM_SrcGenericNearDouble);
BENCHMARK(BM_SrcGenericNearHalf);
BENCHMARK(BM_SrcIntegerUp3);
BENCHMARK(BM_SrcIntegerDown3);
BENCHMARK(BM_SrcGenericUp)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SrcGenericDown)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SrcGenericDown96)->Arg(0)->Arg(1)->Arg(2);
