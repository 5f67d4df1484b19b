// The pitch shifter (one octave down to one octave up on the pedal, with
// feedback) and the rotary speaker (fast) at 48 kHz in blocks of one control
// period (128 frames, a control tick before each), denormals flushed as on
// the audio thread: the counter ns_per_frame is the cost of one stereo frame.
// Then the Pitch Pedal and the Rotator in series through the compiled rack.
#include "tests/dsp/ModulationRig.h"
#include "tests/korvane/EngineFixture.h"

#include "dsp/src/Dizuva2_DSP.h"
#include "dsp/src/Rotator_DSP.h"
#include "src/components/Dizuva/Dizuva_COMP.h"
#include "src/components/Rotator/Rotator_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace QZ::DSP;
using korvane_test::AudioThreadMode;

constexpr int kPitchRotaryBlock = 128;
constexpr float kPitchRotaryRate = 48000.0f;

std::vector<float> pitchRotarySignal()
{
    std::vector<float> x(kPitchRotaryBlock);
    for (int i = 0; i < kPitchRotaryBlock; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.07 * i) * 0.5);
    return x;
}

// -12 .. +12 semitones, the pedal near the top, feedback half way.
void pitchRotarySettings(Dizuva2& k)
{
    k.setParamMinPitchShift(0.25f);
    k.setParamMaxPitchShift(0.75f);
    k.setParamPedal(0.9f);
    k.setParamFeedback(0.5f);
    k.setParamWet(0.7f);
    k.setParamDizuvaDelay(0.5f);
}

void pitchRotarySettings(Rotator& k)
{
    k.setKVCompatibilityMode(true);
    k.setParamSlowFast(1.0f);
    k.setParamCabinetTone(1.0f);
    k.setParamWet(1.0f);
    for (auto setter : {&Rotator::setParamTrblFast, &Rotator::setParamBassFast, &Rotator::setParamBalance,
                        &Rotator::setParamPan, &Rotator::setParamDistance, &Rotator::setParamTrblSpread,
                        &Rotator::setParamBassSpread, &Rotator::setParamTrblAccel, &Rotator::setParamBassAccel})
        (k.*setter)(0.5f);
}

template <class Kernel>
void BM_PitchRotaryKernel(benchmark::State& state)
{
    AudioThreadMode mode;
    korvane_test::KernelRig<Kernel> rig;
    rig.setRate(kPitchRotaryRate, kPitchRotaryBlock);
    pitchRotarySettings(rig.kernel());
    rig.kernel().resume();
    const std::vector<float> in = pitchRotarySignal();
    std::vector<float> l(kPitchRotaryBlock), r(kPitchRotaryBlock);
    for (int i = 0; i < 400; ++i) // past the ramps, the rotors up to speed
        rig.run(in.data(), in.data(), l.data(), r.data(), kPitchRotaryBlock);
    for (auto _ : state) {
        rig.run(in.data(), in.data(), l.data(), r.data(), kPitchRotaryBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPitchRotaryBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_PitchRotaryKernel, Dizuva2);
BENCHMARK_TEMPLATE(BM_PitchRotaryKernel, Rotator);

void BM_PitchRotaryRackSeries(benchmark::State& state)
{
    namespace COMP = QZ::VANE::COMP;
    AudioThreadMode mode;
    korvane_test::TestDatabase database;
    database.setSampleRate(kPitchRotaryRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    COMP::Component* pitch = new COMP::Dizuva();
    COMP::Component* rotator = new COMP::Rotator();
    korvane_test::insertIntoRack(database, pitch);
    korvane_test::insertIntoRack(database, rotator);
    pitch->getAudio()->findParameterByName("Max Shift")->setNormedValue(0.75f);
    pitch->getAudio()->findParameterByName("Pedal")->setNormedValue(0.9f);
    pitch->getAudio()->findParameterByName("Feedback")->setNormedValue(0.5f);
    rotator->getAudio()->findParameterByName("Speed")->setValue(true);
    korvane_test::HostBlock block(kPitchRotaryBlock);
    block.in(0) = block.in(1) = pitchRotarySignal();
    for (int i = 0; i < 400; ++i)
        block.run(database.audioRack());
    for (auto _ : state) {
        block.run(database.audioRack());
        benchmark::DoNotOptimize(block.out(0).data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPitchRotaryBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PitchRotaryRackSeries);

} // namespace
