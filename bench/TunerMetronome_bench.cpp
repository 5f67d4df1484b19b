// The pitch detector per sample at 44.1 and 96 kHz, and the buffer functions
// of the tuner and the metronome per 128-frame control period.
#include "ab/src/AudioBlock_AB.h"
#include "dsp/src/GuitarPitchDetector_DSP.h"
#include "src/components/Metronom/MetronomAudioData_COMP.h"
#include "src/components/Tuner/TunerAudioData_COMP.h"
#include "tests/dsp/ModulationRig.h" // AudioThreadMode

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Returns a decaying 110 Hz tone with its octave at 0.4 of the level. The 0.3 scale keeps samples
// within 0.3 x 1.4 = 0.42. Time comes from the index divided by the rate, so the pitch is the same
// at both sample rates.
std::vector<float> pluckedNote(double rate, int frames)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = i / rate;
        out[static_cast<size_t>(i)] =
            static_cast<float>(0.3 * std::exp(-t) * (std::sin(2.0 * M_PI * 110.0 * t) + 0.4 * std::sin(2.0 * M_PI * 220.0 * t)));
    }
    return out;
}

void BM_PitchDetectorPerSample(benchmark::State& state)
{
    korvane_test::AudioThreadMode mode;
    const double rate = static_cast<double>(state.range(0));
    QZ::DSP::GuitarPitchDetector detector;
    detector.setSampleRate(rate);
    const std::vector<float> note = pluckedNote(rate, 4096);
    size_t at = 0;
    for (auto _ : state) {
        detector.process(note[at]);
        // Replays the 4096 samples endlessly. At 44100 Hz they hold about 10.2 cycles of 110 Hz,
        // so the phase jumps at each wrap.
        at = (at + 1) % note.size();
        benchmark::DoNotOptimize(detector.getFrequency());
    }
}
// The argument is the sample rate; one iteration is one sample.
BENCHMARK(BM_PitchDetectorPerSample)->Arg(44100)->Arg(96000);

void BM_TunerPeriod(benchmark::State& state)
{
    korvane_test::AudioThreadMode mode;
    QZ::VANE::COMP::TunerAudioData data;
    data.setSampleRate(44100.0f, 128);
    data.setGenTone(true);
    alignas(32) static float in[4][128];
    alignas(32) static float bus[2][128];
    // Exactly 128 samples, because each row of the input array holds no more than the copy below
    // writes.
    const std::vector<float> note = pluckedNote(44100.0, 128);
    for (int c = 0; c < 4; ++c) {
        std::copy(note.begin(), note.end(), in[c]);
        data.m_pInputs[c] = in[c];
    }
    data.setToolBus(bus[0], bus[1]);
    for (auto _ : state) {
        data.process(128);
        data.onControlRate();
        benchmark::DoNotOptimize(bus[0][64]);
    }
}
BENCHMARK(BM_TunerPeriod);

void BM_MetronomePeriod(benchmark::State& state)
{
    korvane_test::AudioThreadMode mode;
    QZ::VANE::COMP::MetronomAudioData data;
    data.m_aMetrum.subdivision = 1.0f;
    data.m_aMetrum.clickMask = 0xFFFFFFFFu;
    data.m_aMetrum.accentMask = 1;
    data.setSampleRate(44100.0f);
    // A beat lasts 60 / 400 = 0.15 s, or 6615 samples: about 52 periods of 128, while the
    // 2000-frame click spans about 16.
    data.setBPM(400.0f);
    QZ::AB::AudioBlock click;
    click.allocateBuffers(2, 2000);
    for (uint32_t i = 0; i < 2000; ++i)
        click.getChannel(0)[i] = click.getChannel(1)[i] = 0.001f * static_cast<float>(i % 7);
    // Both sounds share one block, so either choice reads the same samples. The block must stay
    // alive while process runs.
    data.m_pClickBlock = data.m_pClackBlock = &click;
    // Static storage starts at zero and nothing here fills it, so both inputs are fed silence from
    // one buffer.
    alignas(32) static float in[128];
    alignas(32) static float bus[2][128];
    data.m_pInputs[0] = data.m_pInputs[1] = in;
    data.m_pToolBus[0] = bus[0];
    data.m_pToolBus[1] = bus[1];
    for (auto _ : state) {
        data.process(128);
        benchmark::DoNotOptimize(bus[1][100]);
    }
}
BENCHMARK(BM_MetronomePeriod);

} // namespace
