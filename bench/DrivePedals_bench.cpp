// The ten drive pedal kernels per stereo frame at 48 kHz in buffers of one
// control period (128): steady, and with one knob moved every period; the
// chain Treble Booster -> Zedavedo -> TransAmp; and silence after a burst
// with and without flushing denormals to zero.
#include "dsp/src/BigFuzzPsi_DSP.h"
#include "dsp/src/Cat_DSP.h"
#include "dsp/src/Demon_DSP.h"
#include "dsp/src/Distortion_DSP.h"
#include "dsp/src/FuzzAce_DSP.h"
#include "dsp/src/GainBoost_DSP.h"
#include "dsp/src/SansAmp_DSP.h"
#include "dsp/src/VaneTrebleBooster_DSP.h"
#include "dsp/src/WaveshapingTables_DSP.h"
#include "dsp/src/Zedavedo_DSP.h"
#include "dsp/src/Zone_DSP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <xmmintrin.h>

namespace {

using namespace QZ::DSP;

// One iteration renders 1024 frames as eight control periods of 128, about 21 ms of audio at 48
// kHz. The period loops below step by whole periods and have no branch for a remainder, so the
// frame count must stay a multiple of the period or the last block would run past the buffers.
constexpr float c_fRate = 48000.0f;
constexpr int c_iPeriod = 128;
constexpr int c_iFrames = 1024;

// Initialising this constant builds the tables before main, and so before a benchmark prepares a
// kernel and outside the timing. The value itself carries nothing; only the call in the
// initialiser matters.
const bool c_bCurvesReady = [] {
    WaveshapingTables::init();
    return true;
}();

// Every knob at its middle; the second setter is the one moved.
template <class K>
struct tKnobs;
// The general template has no definition, so a kernel without its own list fails to compile. Each
// entry must have the same signature, void(float), and each list needs at least two entries
// because the moving benchmark takes index 1.
template <>
struct tKnobs<Zedavedo> {
    static constexpr void (Zedavedo::*all[])(float) = {&Zedavedo::setParamVolume, &Zedavedo::setParamDrive,
                                                        &Zedavedo::setParamTone, &Zedavedo::setParamBass,
                                                        &Zedavedo::setParamBright, &Zedavedo::setParamClean};
};
template <>
struct tKnobs<GainBoost> {
    // The one knob is listed twice so that index 1 exists; setting it twice to the same middle
    // value during preparation is intended.
    static constexpr void (GainBoost::*all[])(float) = {&GainBoost::setParamGain, &GainBoost::setParamGain};
};
template <>
struct tKnobs<FuzzAce> {
    static constexpr void (FuzzAce::*all[])(float) = {&FuzzAce::setParamVolume, &FuzzAce::setParamFuzz,
                                                       &FuzzAce::setParamBass, &FuzzAce::setParamTreble};
};
template <>
struct tKnobs<BigFuzzPsi> {
    static constexpr void (BigFuzzPsi::*all[])(float) = {&BigFuzzPsi::setParamVolume, &BigFuzzPsi::setParamSustain,
                                                          &BigFuzzPsi::setParamTone, &BigFuzzPsi::setParamBass,
                                                          &BigFuzzPsi::setParamTreble};
};
template <>
struct tKnobs<Cat> {
    static constexpr void (Cat::*all[])(float) = {&Cat::setParamVolume, &Cat::setParamDistortion, &Cat::setParamFilter,
                                                   &Cat::setParamBass, &Cat::setParamBalls, &Cat::setParamTreble,
                                                   &Cat::setParamTone};
};
template <>
struct tKnobs<Distortion> {
    static constexpr void (Distortion::*all[])(float) = {&Distortion::setParamVolume, &Distortion::setParamDrive,
                                                          &Distortion::setParamTone, &Distortion::setParamBass,
                                                          &Distortion::setParamMid, &Distortion::setParamTreble};
};
template <>
struct tKnobs<Zone> {
    static constexpr void (Zone::*all[])(float) = {&Zone::setParamVolume, &Zone::setParamDistortion,
                                                    &Zone::setParamBass, &Zone::setParamMid, &Zone::setParamMidFreq,
                                                    &Zone::setParamTreble, &Zone::setParamPreBass,
                                                    &Zone::setParamPreMidQ, &Zone::setParamPreMidFreq,
                                                    &Zone::setParamPreTreble};
};
template <>
struct tKnobs<Demon> {
    static constexpr void (Demon::*all[])(float) = {&Demon::setParamVolume, &Demon::setParamGain,
                                                     &Demon::setParamBass, &Demon::setParamMid,
                                                     &Demon::setParamTreble, &Demon::setParamBottomF,
                                                     &Demon::setParamBoostF, &Demon::setParamBassF,
                                                     &Demon::setParamMidF, &Demon::setParamTrebleF,
                                                     &Demon::setParamBrightF};
};
template <>
struct tKnobs<SansAmp> {
    static constexpr void (SansAmp::*all[])(float) = {&SansAmp::setParamVolume, &SansAmp::setParamDrive,
                                                       &SansAmp::setParamTreble, &SansAmp::setParamBass,
                                                       &SansAmp::setParamAmp, &SansAmp::setParamMicPos,
                                                       &SansAmp::setParamHot};
};
template <>
struct tKnobs<VaneTrebleBooster> {
    static constexpr void (VaneTrebleBooster::*all[])(float) = {&VaneTrebleBooster::setParamBright,
                                                                 &VaneTrebleBooster::setParamBoost};
};

// Builds a kernel ready for its first control tick; the caller owns it. Sample rate and control
// period are written before the rate-dependent values are computed from them, and the knobs are
// set last, after resume. No tick runs here: the first one comes with the first rendered period.
template <class K>
std::unique_ptr<K> preparedKernel()
{
    auto k = std::make_unique<K>();
    k->init();
    k->m_fSampleRate = c_fRate;
    k->m_iControlPeriod = c_iPeriod;
    k->updateRateDependantValues();
    k->resume();
    for (auto set : tKnobs<K>::all)
        (k.get()->*set)(0.5f);
    return k;
}

// Two sines at 0.0144 and 0.0433 radians a sample, which at 48 kHz is about 110 Hz and 331 Hz. The
// amplitudes add up to 0.5 at most.
std::vector<float> guitar()
{
    std::vector<float> x(c_iFrames);
    for (int i = 0; i < c_iFrames; ++i)
        x[i] = static_cast<float>(0.4 * std::sin(0.0144 * i) + 0.1 * std::sin(0.0433 * i));
    return x;
}

// The audio thread's mode: flush to zero, denormals are zero, rounding down.
class AudioMode {
public:
    // Without flushing, the two flush bits are cleared rather than left alone, so both settings
    // are well defined whatever the thread had before. From the processor's default 0x1F80,
    // flushing gives 0xBFC0 and not flushing gives 0x3F80; the rounding is downward in both, so
    // only the denormal handling differs.
    explicit AudioMode(bool flush) : m_uSaved(_mm_getcsr())
    {
        const unsigned rounding = (m_uSaved & ~0x6000u) | 0x2000u;
        _mm_setcsr(flush ? (rounding | 0x8040u) : (rounding & ~0x8040u));
    }
    // The register belongs to the thread, and later benchmarks run on it too, so the whole saved
    // word is put back.
    ~AudioMode() { _mm_setcsr(m_uSaved); }

private:
    unsigned m_uSaved;
};

// Renders one buffer period by period, with the control tick ahead of the audio it applies to.
// Both input channels point at the same mono samples, while the outputs are separate; all three
// vectors must hold c_iFrames samples.
template <class K>
void runPeriods(K& k, const std::vector<float>& in, std::vector<float>& left, std::vector<float>& right)
{
    for (int at = 0; at < c_iFrames; at += c_iPeriod) {
        k.onControlRate();
        const float* i[2] = {in.data() + at, in.data() + at};
        float* o[2] = {left.data() + at, right.data() + at};
        k.processBuffer(i, o, c_iPeriod);
    }
}

// The library turns the frame count into frames per second over all iterations and then inverts
// it. An iteration of 10 microseconds gives 102.4 million frames a second, shown as about 9.8 ns.
void perFrame(benchmark::State& state)
{
    state.counters["per_frame"] = benchmark::Counter(c_iFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

// The knobs stay at 0.5, but the control tick before each period is still part of the measured
// cost.
template <class K>
void BM_DrivePedalSteady(benchmark::State& state)
{
    // Declared before the kernel, so preparation runs in this mode as well and the old mode
    // returns only after the kernel is destroyed.
    AudioMode mode(true);
    auto k = preparedKernel<K>();
    const auto in = guitar();
    std::vector<float> left(c_iFrames), right(c_iFrames);
    for (auto _ : state) {
        runPeriods(*k, in, left, right);
        benchmark::DoNotOptimize(left.data());
    }
    perFrame(state);
}

// One knob moved before every control period: the tick recomputes it and
// starts a ramp when it is a smoothed one.
template <class K>
void BM_DrivePedalMoving(benchmark::State& state)
{
    AudioMode mode(true);
    auto k = preparedKernel<K>();
    const auto in = guitar();
    std::vector<float> left(c_iFrames), right(c_iFrames);
    const auto moved = tKnobs<K>::all[1];
    float value = 0.0f;
    for (auto _ : state) {
        for (int at = 0; at < c_iFrames; at += c_iPeriod) {
            // Steps up by 0.05 and restarts at 0.1 once past 0.9, so each period gets a value
            // different from the last and none exceeds about 0.95. The value carries over between
            // iterations.
            value = value > 0.9f ? 0.1f : value + 0.05f;
            (k.get()->*moved)(value);
            k->onControlRate();
            const float* i[2] = {in.data() + at, in.data() + at};
            float* o[2] = {left.data() + at, right.data() + at};
            k->processBuffer(i, o, c_iPeriod);
        }
        benchmark::DoNotOptimize(left.data());
    }
    perFrame(state);
}

#define DRIVE_PEDAL_BENCHMARKS(K)              \
    BENCHMARK_TEMPLATE(BM_DrivePedalSteady, K); \
    BENCHMARK_TEMPLATE(BM_DrivePedalMoving, K)

DRIVE_PEDAL_BENCHMARKS(Zedavedo);
DRIVE_PEDAL_BENCHMARKS(GainBoost);
DRIVE_PEDAL_BENCHMARKS(FuzzAce);
DRIVE_PEDAL_BENCHMARKS(BigFuzzPsi);
DRIVE_PEDAL_BENCHMARKS(Cat);
DRIVE_PEDAL_BENCHMARKS(Distortion);
DRIVE_PEDAL_BENCHMARKS(Zone);
DRIVE_PEDAL_BENCHMARKS(Demon);
DRIVE_PEDAL_BENCHMARKS(SansAmp);
DRIVE_PEDAL_BENCHMARKS(VaneTrebleBooster);

// All three kernels tick before any of them renders the period, then each stage reads the two
// channels the previous one has just written. Every stage has its own output buffers, so nothing
// is processed in place, and the counter gives the cost of a frame through the whole chain.
void BM_DrivePedalChain(benchmark::State& state)
{
    AudioMode mode(true);
    auto booster = preparedKernel<VaneTrebleBooster>();
    auto overdrive = preparedKernel<Zedavedo>();
    auto amp = preparedKernel<SansAmp>();
    const auto in = guitar();
    std::vector<float> l1(c_iFrames), r1(c_iFrames), l2(c_iFrames), r2(c_iFrames), l3(c_iFrames), r3(c_iFrames);
    for (auto _ : state) {
        for (int at = 0; at < c_iFrames; at += c_iPeriod) {
            booster->onControlRate();
            overdrive->onControlRate();
            amp->onControlRate();
            const float* i1[2] = {in.data() + at, in.data() + at};
            float* o1[2] = {l1.data() + at, r1.data() + at};
            booster->processBuffer(i1, o1, c_iPeriod);
            const float* i2[2] = {o1[0], o1[1]};
            float* o2[2] = {l2.data() + at, r2.data() + at};
            overdrive->processBuffer(i2, o2, c_iPeriod);
            const float* i3[2] = {o2[0], o2[1]};
            float* o3[2] = {l3.data() + at, r3.data() + at};
            amp->processBuffer(i3, o3, c_iPeriod);
        }
        benchmark::DoNotOptimize(l3.data());
    }
    perFrame(state);
}
BENCHMARK(BM_DrivePedalChain);

// The TransAmp (the most filter states) on silence after a loud burst, with
// and without flushing denormals: decaying states must not slow it down.
void BM_DrivePedalSilenceAfterBurst(benchmark::State& state)
{
    const bool flush = state.range(0) != 0;
    AudioMode mode(flush);
    auto k = preparedKernel<SansAmp>();
    std::vector<float> burst(c_iFrames);
    // A repeatable full-scale signal without a random generator: the values run -1.0, 0.919, 0.838
    // and on down by 0.081 a sample, wrapping about every 25 samples. The largest product, 1023 *
    // 7919, fits easily in an int.
    for (int i = 0; i < c_iFrames; ++i)
        burst[i] = (i * 7919 % 2000 - 1000) / 1000.0f;
    std::vector<float> left(c_iFrames), right(c_iFrames);
    runPeriods(*k, burst, left, right);
    const std::vector<float> quiet(c_iFrames, 0.0f);
    // 200 passes of 1024 frames are 204800 frames, about 4.3 s at 48 kHz. They run before the
    // timed loop, so the measurement starts with states that have already decayed.
    for (int i = 0; i < 200; ++i)
        runPeriods(*k, quiet, left, right); // four seconds of decay
    for (auto _ : state) {
        runPeriods(*k, quiet, left, right);
        benchmark::DoNotOptimize(left.data());
    }
    perFrame(state);
}
// Argument 1 flushes denormals, 0 keeps them; comparing the two figures shows what denormals cost.
BENCHMARK(BM_DrivePedalSilenceAfterBurst)->Arg(1)->Arg(0);

} // namespace
