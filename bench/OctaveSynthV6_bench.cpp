// The octave divider and the harmonic synthesizer on a plucked note, and the
// V6Amp output stage at full drive into a speaker model, at 48 kHz in blocks
// of one control period (a control tick before each), denormals flushed as on
// the audio thread: the counter ns_per_frame is the cost of one stereo frame.
// Then the four newer modulation components (octave divider, synthesizer,
// pitch pedal, rotator) in series through the compiled rack.
#include "tests/dsp/ModulationRig.h"
#include "tests/korvane/EngineFixture.h"
#include "tests/support/DSPStart.h"
#include "tests/support/SpeakerRows.h"

#include "dsp/src/MicroSynth_DSP.h"
#include "dsp/src/V6Amp_DSP.h"
#include "dsp/src/VaneOctaver_DSP.h"
#include "src/components/Dizuva/Dizuva_COMP.h"
#include "src/components/PicoSynth/PicoSynth_COMP.h"
#include "src/components/Rotator/Rotator_COMP.h"
#include "src/components/Vodoviv/Vodoviv_COMP.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace QZ::DSP;
using korvane_test::AudioThreadMode;

constexpr int c_iPluckBlock = 128;
constexpr float c_fPluckRate = 48000.0f;

// A plucked A string (110 Hz) from a noise burst in a damped delay loop,
// one second long, replayed block by block.
class PluckedNote {
public:
    PluckedNote() : m_aSamples(static_cast<size_t>(c_fPluckRate))
    {
        const int period = static_cast<int>(c_fPluckRate / 110.0f);
        std::vector<float> loop(static_cast<size_t>(period));
        unsigned state = 12345u;
        for (float& v : loop) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        }
        for (size_t i = 0; i < m_aSamples.size(); ++i) {
            const size_t at = i % loop.size();
            const size_t next = (i + 1) % loop.size();
            m_aSamples[i] = loop[at];
            loop[at] = 0.498f * (loop[at] + loop[next]);
        }
    }
    const float* next()
    {
        if (m_uPosition + c_iPluckBlock > m_aSamples.size())
            m_uPosition = 0;
        const float* block = m_aSamples.data() + m_uPosition;
        m_uPosition += c_iPluckBlock;
        return block;
    }

private:
    std::vector<float> m_aSamples;
    size_t m_uPosition = 0;
};

void pluckSettings(VaneOctaver& k)
{
    k.setParamDirect(0.5f);
    k.setParamOct1Amp(1.0f);
    k.setParamOct2Amp(1.0f);
    k.setParamCutoff1(0.5f);
    k.setParamCutoff2(0.5f);
    k.setParamReso1(0.8f);
    k.setParamReso2(0.8f);
}
void pluckSettings(MicroSynth& k)
{
    for (auto setter : {&MicroSynth::setParamSub, &MicroSynth::setParamDry, &MicroSynth::setParamOctave,
                        &MicroSynth::setParamSquare, &MicroSynth::setParamTrig, &MicroSynth::setParamResonance})
        (k.*setter)(0.8f);
    k.setParamStartFreq(0.9f);
    k.setParamStopFreq(0.3f);
    k.setParamRate(0.2f);
}
// Full drive, compensated, into a speaker model.
void pluckSettings(V6Amp& k)
{
    korvane_test::startDSPOnce();
    k.setCompensation(true);
    k.setParamDrive(1.0f);
    k.setCabinetImpedance(8, korvane_test::kResonantSpeakerRow);
}

template <class Kernel>
void BM_PluckedKernel(benchmark::State& state)
{
    AudioThreadMode mode;
    korvane_test::KernelRig<Kernel> rig;
    rig.setRate(c_fPluckRate, c_iPluckBlock);
    pluckSettings(rig.kernel());
    rig.kernel().resume();
    PluckedNote note;
    std::vector<float> l(c_iPluckBlock), r(c_iPluckBlock);
    for (int i = 0; i < 40; ++i) { // past the ramps
        const float* in = note.next();
        rig.run(in, in, l.data(), r.data(), c_iPluckBlock);
    }
    for (auto _ : state) {
        const float* in = note.next();
        rig.run(in, in, l.data(), r.data(), c_iPluckBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * c_iPluckBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_PluckedKernel, VaneOctaver);
BENCHMARK_TEMPLATE(BM_PluckedKernel, MicroSynth);
BENCHMARK_TEMPLATE(BM_PluckedKernel, V6Amp);

// The two components in series between the host input and output, in blocks
// of one control period through the compiled rack.
void BM_ModulationIIRackSeries(benchmark::State& state)
{
    AudioThreadMode mode;
    korvane_test::TestDatabase database;
    database.setSampleRate(c_fPluckRate);
    korvane_test::insertIntoRack(database, new korvane_test::HostInComponent());
    korvane_test::insertIntoRack(database, new korvane_test::HostOutComponent());
    korvane_test::insertIntoRack(database, new QZ::VANE::COMP::Vodoviv());
    korvane_test::insertIntoRack(database, new QZ::VANE::COMP::PicoSynth());
    korvane_test::insertIntoRack(database, new QZ::VANE::COMP::Dizuva());
    korvane_test::insertIntoRack(database, new QZ::VANE::COMP::Rotator());
    korvane_test::HostBlock block(c_iPluckBlock);
    PluckedNote note;
    const auto feed = [&] {
        const float* in = note.next();
        block.in(0).assign(in, in + c_iPluckBlock);
        block.in(1).assign(in, in + c_iPluckBlock);
        block.run(database.audioRack());
    };
    for (int i = 0; i < 40; ++i)
        feed();
    for (auto _ : state) {
        feed();
        benchmark::DoNotOptimize(block.out(0).data());
    }
    state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * c_iPluckBlock,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModulationIIRackSeries);

} // namespace
