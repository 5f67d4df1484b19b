// The dynamics kernels and the "Vol" components' buffer functions, in time
// per stereo frame at 48 kHz with 128-frame control periods: each kernel
// steady and (for the ramped ones) with a ramp running all the time, each
// component's faded buffer function with its controller-rate step, and the
// chain Noise Gate -> Stomp Compressor -> Volume Pedal.
#include "dsp/src/CompressorPedal_DSP.h"
#include "dsp/src/CpuFeatures_DSP.h"
#include "dsp/src/NoiseGate_DSP.h"
#include "dsp/src/NoiseReduction_DSP.h"
#include "dsp/src/SanitizedStereo_DSP.h"
#include "dsp/src/SmoothVolume_DSP.h"
#include "dsp/src/TubeCompressor_DSP.h"
#include "dsp/src/VaneLimiter_DSP.h"
#include "src/components/AmpAnalyser/AmpAnalyserAU_COMP.h"
#include "src/components/CompPedal/CompPedalAU_COMP.h"
#include "src/components/Limiter/LimiterAU_COMP.h"
#include "src/components/NoiseGate/NoiseGateAU_COMP.h"
#include "src/components/NoiseReduction/NoiseReductionAU_COMP.h"
#include "src/components/TubeCompressor/TubeCompressorAU_COMP.h"
#include "src/components/VolumePedal/VolumePedalAU_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace QZ::DSP;
using namespace QZ::VANE::COMP;

// One control period, and also the length of the input and output buffers and the frames one
// iteration processes, so a change here moves them all together. At 48 kHz it lasts about 2.67 ms.
constexpr int kPeriod = 128;

// A guitar-like input: a decaying tone, loud enough to make every kernel work.
struct BenchInput {
    // The sides differ slightly in pitch and level, so left and right never carry the same signal.
    // A step of 0.07 radians per frame at 48 kHz is about 535 Hz, and 0.071 about 542 Hz. The 128
    // frames hold roughly 1.4 cycles and are replayed each iteration, so the left side jumps from
    // about 0.25 back to 0 at the seam.
    BenchInput()
    {
        for (int i = 0; i < kPeriod; ++i) {
            left[i] = 0.5f * std::sin(0.07f * static_cast<float>(i));
            right[i] = 0.45f * std::sin(0.071f * static_cast<float>(i));
        }
    }
    // 32-byte alignment puts the first frame on the boundary of a 256-bit vector.
    alignas(32) float left[kPeriod];
    alignas(32) float right[kPeriod];
};

// The function-local static is built on the first call, so the sines are computed once and the
// benchmarks share the same read-only samples.
const BenchInput& benchInput()
{
    static const BenchInput input;
    return input;
}

void perFrame(benchmark::State& state, int frames)
{
    // The invariant rate multiplies frames by the iterations and divides by the time; kInvert
    // turns that into seconds per frame. With 128 frames, an iteration of 1.28 us reads as 10 ns.
    state.counters["per_frame"] =
        benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class K>
void startKernel(K& kernel)
{
    // init() comes first so that it cannot overwrite the rate and period set after it, and the
    // update comes last because it derives its values from them.
    kernel.init();
    kernel.m_fSampleRate = 48000.0f;
    kernel.m_iControlPeriod = kPeriod;
    kernel.updateRateDependantValues();
}

// The setUp overloads are picked by kernel type from runKernel and connect. They must be declared
// above those templates: the kernel types come from other namespaces, so argument-dependent lookup
// would not find an overload added further down.
void setUp(SmoothVolume& k)
{
    startKernel(k);
    k.setParamPedal(0.7f);
    k.setParamVolume(0.5f);
    k.setParamMin(0.5f);
    k.setParamMid(0.5f);
}
void setUp(VaneLimiter& k)
{
    startKernel(k);
    k.setParamLimit(0.45f);
    k.setParamVolume(0.6f);
    k.setParamHold(0.2f);
    k.setParamRelease(0.3f);
}
void setUp(NoiseGate& k)
{
    startKernel(k);
    k.setParamThreshold(0.6f);
    k.setParamHold(0.2f);
    k.setParamAttack(0.4f);
    k.setParamRelease(0.5f);
}
void setUp(NoiseReduction& k)
{
    startKernel(k);
    k.setParamThreshold(0.5f);
    k.setParamRelease(0.5f);
    k.setParamHissFilter(0.5f);
}
void setUp(CompressorPedal& k)
{
    startKernel(k);
    k.setParamVolume(0.5f);
    k.setParamSustain(0.6f);
    k.setParamThreshold(0.5f);
    k.setParamAttack(0.3f);
    k.setParamRelease(0.3f);
}
void setUp(TubeCompressor& k)
{
    startKernel(k);
    k.setDrive(0.5f);
    k.setInputGain(0.5f);
    k.setOutputGain(0.5f);
    k.setThreshold(0.75f);
    k.setRatio(0.675f);
    k.setKnee(0.25f);
    k.setDynamic(0.25f);
    k.setAttack(0.0f);
    k.setRelease(0.33f);
}

// A setting that starts a ramp, alternating between two values.
void restartRamp(SmoothVolume& k, bool odd) { k.setParamPedal(odd ? 0.2f : 0.8f); }
// The two values always differ, so each call gives the setting a new target to move to.
void restartRamp(VaneLimiter& k, bool odd) { k.setParamVolume(odd ? 0.3f : 0.7f); }
void restartRamp(CompressorPedal& k, bool odd) { k.setParamSustain(odd ? 0.3f : 0.7f); }
void restartRamp(TubeCompressor& k, bool odd) { k.setDrive(odd ? 0.4f : 0.6f); }

template <class K>
void runKernel(benchmark::State& state, bool ramping)
{
    // Static, so one kernel per type serves the steady and the ramping benchmark and every
    // repeated call of the function. That is why setUp runs at each start: it puts back the
    // settings a ramping run has moved.
    alignas(32) static K kernel;
    setUp(kernel);
    kernel.resume();
    const float* in[2] = {benchInput().left, benchInput().right};
    alignas(32) float outL[kPeriod];
    alignas(32) float outR[kPeriod];
    float* out[2] = {outL, outR};
    int period = 0;
    for (auto _ : state) {
        // A new ramp every fourth period keeps one running all the time.
        if constexpr (requires { restartRamp(kernel, true); }) {
            // Periods 0, 4 and 8 pass false, true and false, so the pedal of SmoothVolume goes to
            // 0.8, 0.2 and 0.8. The requires test around this drops the block for a kernel without
            // a restartRamp overload; such a kernel would run steady without any compile error
            // even if ramping were true.
            if (ramping && period % 4 == 0)
                restartRamp(kernel, (period / 4) % 2 != 0);
        }
        ++period;
        // One control step per buffer, matching the m_iControlPeriod of 128 set in startKernel.
        kernel.onControlRate();
        kernel.processBuffer(in, out, kPeriod);
        // Makes the compiler assume that memory is read and changed here, so the output stores of
        // one pass cannot be merged with those of the next.
        benchmark::ClobberMemory();
    }
    perFrame(state, kPeriod);
}

void BM_SmoothVolumeSteady(benchmark::State& s) { runKernel<SmoothVolume>(s, false); }
void BM_SmoothVolumeRamping(benchmark::State& s) { runKernel<SmoothVolume>(s, true); }
void BM_VaneLimiterSteady(benchmark::State& s) { runKernel<VaneLimiter>(s, false); }
void BM_VaneLimiterRamping(benchmark::State& s) { runKernel<VaneLimiter>(s, true); }
// The gate and the noise reduction have no restartRamp overload, hence a single steady run each.
void BM_NoiseGate(benchmark::State& s) { runKernel<NoiseGate>(s, false); }
void BM_NoiseReduction(benchmark::State& s) { runKernel<NoiseReduction>(s, false); }
void BM_CompressorPedalSteady(benchmark::State& s) { runKernel<CompressorPedal>(s, false); }
void BM_CompressorPedalRamping(benchmark::State& s) { runKernel<CompressorPedal>(s, true); }
void BM_TubeCompressorSteady(benchmark::State& s) { runKernel<TubeCompressor>(s, false); }
void BM_TubeCompressorRamping(benchmark::State& s) { runKernel<TubeCompressor>(s, true); }

// A component's audio data as the rack holds it: kernel set up and resumed,
// inputs connected.
template <class D>
void connect(D& data, const float* left, const float* right)
{
    data.initData();
    setUp(data.m_aKernel);
    data.m_aKernel.resume();
    // The casts only fit the pointer type of m_pInputs. The bench input is a const object, so a
    // component must not write through these pointers.
    data.m_pInputs[0] = const_cast<float*>(left);
    data.m_pInputs[1] = const_cast<float*>(right);
}

// One control period of a component the way the rack runs it.
template <class AU, class D>
void runSlice(D& data, AudioSystemData& system)
{
    AU::onControlRate(&data, &system);
    // The control step above runs first, so the buffer function works with this period's values.
    // DoNotOptimize keeps its result in use.
    benchmark::DoNotOptimize(SuspendResumeFadeHelper<D, AU>::doFaded(&data, &system, kPeriod, 1.0f, 1.0f));
}

template <class AU, class D>
void runComponent(benchmark::State& state)
{
    alignas(32) static D data;
    // The data is static and outlives the call, so it is initialised and connected again at each
    // start, before the timed loop.
    connect(data, benchInput().left, benchInput().right);
    AudioSystemData system;
    for (auto _ : state) {
        runSlice<AU>(data, system);
        benchmark::ClobberMemory();
    }
    perFrame(state, kPeriod);
}

void BM_VolumePedalBuffer(benchmark::State& s) { runComponent<VolumePedalAU, VolumePedalAudioData>(s); }
void BM_LimiterBuffer(benchmark::State& s) { runComponent<LimiterAU, LimiterAudioData>(s); }
void BM_NoiseGateBuffer(benchmark::State& s) { runComponent<NoiseGateAU, NoiseGateAudioData>(s); }
// The amp analyser's detector (the gate's state without its gated signal)
// and its pass of the audio.
void BM_AmpAnalyserBuffer(benchmark::State& s) { runComponent<AmpAnalyserAU, AmpAnalyserAudioData>(s); }
void BM_NoiseReductionBuffer(benchmark::State& s) { runComponent<NoiseReductionAU, NoiseReductionAudioData>(s); }
void BM_StompCompressorBuffer(benchmark::State& s) { runComponent<CompPedalAU, CompPedalAudioData>(s); }
void BM_TubeCompressorBuffer(benchmark::State& s) { runComponent<TubeCompressorAU, TubeCompressorAudioData>(s); }

void BM_GateCompressorVolumeChain(benchmark::State& state)
{
    alignas(32) static NoiseGateAudioData gate;
    alignas(32) static CompPedalAudioData stomp;
    alignas(32) static VolumePedalAudioData volume;
    connect(gate, benchInput().left, benchInput().right);
    // Each stage takes the output pointers of the one before, so the connections are made in
    // signal order: the earlier component has been through initData() by the time its pointers are
    // read.
    connect(stomp, gate.m_pOutputs[0], gate.m_pOutputs[1]);
    connect(volume, stomp.m_pOutputs[0], stomp.m_pOutputs[1]);
    AudioSystemData system;
    for (auto _ : state) {
        // Run in signal order too, so each stage reads what the previous one has just written for
        // this period. Any other order would feed it the period before.
        runSlice<NoiseGateAU>(gate, system);
        runSlice<CompPedalAU>(stomp, system);
        runSlice<VolumePedalAU>(volume, system);
        benchmark::ClobberMemory();
    }
    // The figure covers all three components together for one stereo frame.
    perFrame(state, kPeriod);
}

// The sanitized stereo input every kernel reads its stretches through, a
// stretch of range(0) frames within the bounds; range(1) 1: held to the
// baseline path (the processor's otherwise).
void BM_SanitizedStereoLoad(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    // The setting is global to the process, so it is made before the first load and undone after
    // the loop; otherwise later benchmarks would stay on the baseline path.
    CpuFeatures::holdToBaseline(state.range(1) != 0);
    const float* in[2] = {benchInput().left, benchInput().right};
    SanitizedStereo input;
    for (auto _ : state) {
        input.load(in, 0, frames);
        // Using the last frame, index 63 for a stretch of 64, keeps the load from being discarded
        // as unused.
        benchmark::DoNotOptimize(input.left()[frames - 1]);
        benchmark::ClobberMemory();
    }
    CpuFeatures::holdToBaseline(false);
    perFrame(state, frames);
}

} // namespace

BENCHMARK(BM_SmoothVolumeSteady);
BENCHMARK(BM_SmoothVolumeRamping);
BENCHMARK(BM_VaneLimiterSteady);
BENCHMARK(BM_VaneLimiterRamping);
BENCHMARK(BM_NoiseGate);
BENCHMARK(BM_NoiseReduction);
BENCHMARK(BM_CompressorPedalSteady);
BENCHMARK(BM_CompressorPedalRamping);
BENCHMARK(BM_TubeCompressorSteady);
BENCHMARK(BM_TubeCompressorRamping);
BENCHMARK(BM_VolumePedalBuffer);
BENCHMARK(BM_LimiterBuffer);
BENCHMARK(BM_NoiseGateBuffer);
BENCHMARK(BM_AmpAnalyserBuffer);
BENCHMARK(BM_NoiseReductionBuffer);
BENCHMARK(BM_StompCompressorBuffer);
BENCHMARK(BM_TubeCompressorBuffer);
BENCHMARK(BM_GateCompressorVolumeChain);
// Gives four runs: 32 and 64 frames, each with the baseline hold off and on. Frames must stay
// within the 128 of the bench input.
BENCHMARK(BM_SanitizedStereoLoad)->ArgNames({"frames", "baseline"})->ArgsProduct({{32, 64}, {0, 1}});
