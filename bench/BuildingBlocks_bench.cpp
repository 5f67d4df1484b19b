// The shared DSP building blocks in the shapes the kernels run them: per
// sample or per oversampled sub-step, 1024 input samples per iteration.
#include "dsp/src/Biquad_DSP.h"
#include "dsp/src/CurveLookup_DSP.h"
#include "dsp/src/Decimator_DSP.h"
#include "dsp/src/DelayLine_DSP.h"
#include "dsp/src/DelayMemory_DSP.h"
#include "dsp/src/OnePole_DSP.h"
#include "dsp/src/ParamRamp_DSP.h"
#include "dsp/src/Sanitize_DSP.h"
#include "dsp/src/StateVariable_DSP.h"
#include "dsp/src/Upsampler_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace QZ::DSP;

constexpr int c_frames = 1024;

std::vector<float> testSignal()
{
    std::vector<float> x(c_frames);
    for (int i = 0; i < c_frames; ++i)
        x[i] = static_cast<float>(std::sin(0.05 * i) * 0.9);
    return x;
}

// One 20 ms ramp restarted every control period of 128 samples, eight lanes.
void BM_ParamRamp8_TickAndAdvance(benchmark::State& state)
{
    ParamRamp8 ramp;
    ramp.clear();
    ramp.setDuration(0.02, 44100.0f, 128);
    float target = 0.0f;
    for (auto _ : state) {
        for (int p = 0; p < c_frames / 128; ++p) {
            target = target > 0.5f ? 0.0f : 1.0f;
            ramp.setTarget(p & 7, target);
            ramp.tick();
            for (int s = 0; s < 128; ++s)
                ramp.advance();
        }
        benchmark::DoNotOptimize(ramp.current(1));
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_ParamRamp8_TickAndAdvance);

// A 4x oversampled waveshaper: interpolate, four curve reads, decimate.
void BM_Oversampled4xCurve(benchmark::State& state)
{
    std::vector<float> curve(512);
    for (int i = 0; i < 256; ++i) {
        curve[2 * i] = std::tanh((i - 128) / 40.0f);
        curve[2 * i + 1] = std::tanh((i - 127) / 40.0f) - curve[2 * i];
    }
    const auto x = testSignal();
    Upsampler<4> up;
    Decimator<4> down;
    const Vec4 scale(100.0f);
    const Vec4 bias(128.0f);
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : x) {
            up.push(v);
            Vec4 block;
            up.points(&block);
            sum += down.push(CurveLookup::read(curve.data(), Vec4::mulAdd(block, scale, bias)));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_Oversampled4xCurve);

// 8x: interpolate one sub-step at a time (as a pipelined stage does) and
// decimate with 32 taps.
void BM_Oversampled8xSubSteps(benchmark::State& state)
{
    const auto x = testSignal();
    Upsampler<8> up;
    Decimator<8> down;
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : x) {
            up.push(v);
            alignas(16) float z[8];
            for (int r = 7; r >= 0; --r)
                z[r] = std::fmin(std::fmax(up.at(r), -0.5f), 0.5f);
            const Vec4 block[2] = {Vec4::load(z), Vec4::load(z + 4)};
            sum += down.push(block);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_Oversampled8xSubSteps);

// Four one-pole lanes (a high-pass and a low-pass bank) with sanitised input.
void BM_OnePoleLanes(benchmark::State& state)
{
    const auto x = testSignal();
    const Vec4 c(0.01f, 0.1f, 0.3f, 0.9f);
    Vec4 hpState;
    Vec4 lpState;
    for (auto _ : state) {
        for (float v : x) {
            const Vec4 hp = OnePole::highPass(hpState, Vec4(Sanitize::sample(v)), c);
            OnePole::lowPass(lpState, hp, c);
        }
        benchmark::DoNotOptimize(lpState);
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_OnePoleLanes);

// Six four-lane biquad steps per sample: a 24-section cascade as the cabinet
// runs it.
void BM_BiquadCascade24(benchmark::State& state)
{
    const auto x = testSignal();
    Vec4 s1[6], s2[6];
    const Vec4 b1(-1.9f), b2(0.95f), na1(1.8f), na2(-0.82f);
    for (auto _ : state) {
        for (float v : x) {
            Vec4 y(v);
            for (int j = 5; j >= 0; --j)
                y = Biquad::stepUnit(y, s1[j], s2[j], b1, b2, na1, na2);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_BiquadCascade24);

// Two state-variable sections (stereo in two lanes each).
void BM_StateVariable(benchmark::State& state)
{
    const auto x = testSignal();
    Vec4 band, low;
    const Vec4 f(0.1f), q(1.0f);
    for (auto _ : state) {
        for (float v : x)
            StateVariable::step(Vec4(v), band, low, f, q);
        benchmark::DoNotOptimize(low);
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
BENCHMARK(BM_StateVariable);

// A modulated read per sample from a 2048-frame line: linear (chorus) and
// Lagrange (flanger), on a line of odd length.
template <bool Lagrange>
void delayReads(benchmark::State& state)
{
    const auto x = testSignal();
    DelayMemory memory;
    MonoDelayLine line;
    line.attach(memory.reserve(2211), 2211);
    float phase = 0.0f;
    for (auto _ : state) {
        float sum = 0.0f;
        for (float v : x) {
            line.push(v);
            phase += 0.001f;
            if (phase > 1.0f)
                phase -= 2.0f;
            const float position = 100.0f + 900.0f * (phase < 0.0f ? -phase : phase);
            sum += Lagrange ? line.readLagrange(position) : line.readLinear(position);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * c_frames);
}
void BM_DelayReadLinear(benchmark::State& state) { delayReads<false>(state); }
void BM_DelayReadLagrange(benchmark::State& state) { delayReads<true>(state); }
BENCHMARK(BM_DelayReadLinear);
BENCHMARK(BM_DelayReadLagrange);

} // namespace
