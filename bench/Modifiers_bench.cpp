// The five modifiers' control ticks (one modulator value each) at 48 kHz
// with 128-frame control periods, and the input level follower's buffer
// function in time per stereo frame.
#include "src/components/Framework/Modulator_COMP.h"
#include "src/components/Modulators/AmpFollower/AmpFollowerAudioData_COMP.h"
#include "src/components/Modulators/LFO/LFOAudioData_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeAudioData_COMP.h"
#include "src/components/Modulators/MultiStepEnvelope/MultiStepEnvelopeData_COMP.h"
#include "src/components/Modulators/StepSequencer/StepSequencerAudioData_COMP.h"
#include "src/components/Modulators/StepSequencer2/StepSequencer2AudioData_COMP.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace QZ::VANE::COMP;

constexpr int kPeriod = 128;

// A modifier's audio data outside the rack, writing into its own modulator.
template <class D>
struct Lone {
    // The data gets a pointer to the list, not to the modulator, so the list has to stay in place
    // as long as the data uses it.
    Lone()
    {
        data.setModulators(&list);
        data.setRate(48000.0f, kPeriod);
    }
    Modulator modulator;
    // Member order matters: the list takes the address of the modulator declared above it, and the
    // data, declared last, is destroyed before both.
    std::vector<Modulator*> list{&modulator};
    D data;
};

// Each iteration is one control tick. Reading the modulator afterwards keeps the compiler from
// dropping the result.
template <class D>
void tickLoop(benchmark::State& state, D& data, Modulator& modulator)
{
    for (auto _ : state) {
        data.onControlRate();
        benchmark::DoNotOptimize(modulator.getValue());
    }
}

void BM_LFOTick(benchmark::State& state)
{
    Lone<LFOAudioData> lfo;
    lfo.data.initData();
    lfo.data.setSpeed(0.9f);
    // The benchmark argument is the waveform's enum value, passed on as an int.
    lfo.data.setWaveform(static_cast<int>(state.range(0)));
    tickLoop(state, lfo.data, lfo.modulator);
}
BENCHMARK(BM_LFOTick)->Arg(LFOAudioData::eSine)->Arg(LFOAudioData::eRandom);

void BM_StepSequencerTick(benchmark::State& state)
{
    Lone<StepSequencerAudioData> seq;
    seq.data.setNoteLength(8);
    seq.data.setWidth(0.5f);
    // Switches on steps 0, 3, 6, 9, 12 and 15, so the pattern mixes set and unset steps.
    for (int i = 0; i < 16; i += 3)
        seq.data.setStep(i, true);
    tickLoop(state, seq.data, seq.modulator);
}
BENCHMARK(BM_StepSequencerTick);

void BM_AnalogSequencerTick(benchmark::State& state)
{
    Lone<StepSequencer2AudioData> seq;
    seq.data.setNoteLength(8);
    // Values climb 0, 0.25, 0.5, 0.75, 1 and start over, so neighbouring steps always differ.
    for (int i = 0; i < 16; ++i)
        seq.data.setStepValue(i, static_cast<float>(i % 5) / 4.0f);
    tickLoop(state, seq.data, seq.modulator);
}
BENCHMARK(BM_AnalogSequencerTick);

// Short curved segments in a loop, so segment starts (a pow each) are part
// of the measure.
void BM_EnvelopeTick(benchmark::State& state)
{
    Lone<MultiStepEnvelopeAudioData> env;
    EnvelopeTable tables[2];
    env.data.setTables(&tables[0], &tables[1]);
    MultiStepEnvelopeData data;
    data.breakPoints = {{20.0f, 1.0f, 0.25f, false}, {15.0f, -0.5f, 0.8f, false}, {10.0f, 0.2f, 0.3f, false},
                        {30.0f, 0.0f, 0.5f, false}};
    // The loop bounds are indexes into the break points above and have to stay within them.
    data.loopStart = 0;
    data.loopEnd = 2;
    env.data.mirror(data);
    // The mirrored data gets one control tick before the trigger, and both happen outside the
    // timed loop.
    env.data.onControlRate();
    env.data.doTrigger(true);
    tickLoop(state, env.data, env.modulator);
}
BENCHMARK(BM_EnvelopeTick);

void BM_FollowerBuffer(benchmark::State& state)
{
    Lone<AmpFollowerAudioData> follower;
    follower.data.initData();
    follower.data.setVolume(0.5f);
    follower.data.setBias(0.5f);
    follower.data.setAttack(0.5f);
    follower.data.setDecay(0.5f);
    // A row is 128 floats, 512 bytes and so a multiple of 32, which means that aligning the array
    // aligns all four rows.
    alignas(32) float in[4][kPeriod];
    for (int i = 0; i < kPeriod; ++i) {
        in[0][i] = in[2][i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
        in[1][i] = in[3][i] = 0.2f * std::sin(0.031f * static_cast<float>(i));
    }
    // No rack connects the inputs here, so the pointers are set by hand; the array has to outlive
    // the loop.
    for (int c = 0; c < 4; ++c)
        follower.data.m_pInputs[c] = in[c];
    for (auto _ : state) {
        // One buffer is exactly one control period, so each doBuffer is paired with one control
        // tick, and the counter includes the cost of both.
        follower.data.doBuffer(kPeriod);
        follower.data.onControlRate();
        benchmark::DoNotOptimize(follower.data.m_pOutputs[0]);
        benchmark::DoNotOptimize(follower.modulator.getValue());
    }
    // Inverted rate, so time over frames: 1000 iterations are 128000 frames, and 1.28 ms for them
    // shows as 10 ns.
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPeriod,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FollowerBuffer);

} // namespace
