// The render path's own cost around a pass-through instrument: the same
// instrument called directly, and through the interface's render entry as a
// host adaptor calls it (try-lock, wrapping the host buffers, event intake,
// mask check, render, event clean-up, load estimate), at 32, 128 and 1024
// frames; with conversion (44.1 kHz host, 48 kHz instrument) for scale.
#include "ab/src/Instrument_AB.h"
#include "ab/src/InterfaceBase_AB.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace QZ::AB;

namespace {

// Copies each input channel to the matching output channel, so nearly all the time measured around
// it belongs to the caller. m_uOnlyRate decides whether the interface has to convert: 0 accepts
// every rate, and any other value accepts that rate alone.
class Copier : public IInstrument {
public:
    Copier(InterfaceBase* i, uint32_t onlyRate) : IInstrument(i, 0), m_uOnlyRate(onlyRate) {}
    void processAudio() override
    {
        const uint32_t n = m_outputs.getFrames();
        // The loop ends at the smaller block count, so an output block without an input partner is
        // left unwritten. Channels are bounded by the output alone, so each input block needs at
        // least as many channels; the host's 2 in, 2 out layout meets this.
        for (uint32_t b = 0; b < m_outputs.getNumBlocks() && b < m_inputs.getNumBlocks(); ++b) {
            AudioBlock& out = *m_outputs.getBlock(b);
            const AudioBlock& in = *m_inputs.getBlock(b);
            for (uint32_t c = 0; c < out.getNumChannels(); ++c)
                std::copy(in.getChannel(c), in.getChannel(c) + n, out.getChannel(c));
        }
    }
    void onIOConfigChanged() override {}
    void onIOStateChanged() override {}
    void onSampleRateChanged(uint32_t) override {}
    bool doesSupportSampleRate(uint32_t r) override { return m_uOnlyRate == 0 || r == m_uOnlyRate; }

private:
    uint32_t m_uOnlyRate;
};

class BenchHost : public InterfaceBase {
public:
    BenchHost() : InterfaceBase(2, 2) {}
    void sendMidiEvent(MidiEvent*) override {}
    void touchAutomationParameter(uint32_t, eThread) override {}
    void changeAutomationParameter(uint32_t, float, eThread) override {}
    void releaseAutomationParameter(uint32_t, eThread) override {}
    void onProgramChange() override {}
    void onProgramNameChange(int32_t) override {}
    void onPresetDataChange() override {}
    void onParameterInfoChange(int32_t, eParameterInfoChange) override {}
    void onLatencyChanged() override {}
    void getInterfaceTimeInfo(TimeInfo&) override {}

    // deInit is called here and not left to the base destructor: virtual calls it makes still
    // reach the overrides above, which are gone once this body has ended.
    ~BenchHost() override { InterfaceBase::deInit(); }
};

struct Buffers {
    explicit Buffers(uint32_t n) : l(n, 0.25f), r(n, -0.25f), ol(n), orr(n) {}
    std::vector<float> l, r, ol, orr;
    float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    // The pointers stay null until this runs, and they point into this object's own vectors.
    // Resizing a vector or copying the struct afterwards would leave them aimed at the wrong
    // storage.
    void bind()
    {
        in[0] = l.data();
        in[1] = r.data();
        out[0] = ol.data();
        out[1] = orr.data();
    }
};

void renderThroughInterface(benchmark::State& state, uint32_t onlyRate)
{
    const auto frames = uint32_t(state.range(0));
    BenchHost host;
    host.attachInstrument(new Copier(&host, onlyRate));
    host.init();
    // With onlyRate 48000 the Copier refuses this 44100, which is what brings conversion in: a
    // 128-frame host block then stands for about 139.3 instrument frames. With onlyRate 0 it is
    // accepted as it is.
    host.notifySampleRateChange(44100);
    Buffers b(frames);
    b.bind();
    for (auto _ : state) {
        host.renderHostBlock(b.in, b.out, frames);
        benchmark::DoNotOptimize(b.ol[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

} // namespace

static void BM_RenderDirectInstrument(benchmark::State& state)
{
    const auto frames = uint32_t(state.range(0));
    BenchHost host;
    auto* inst = new Copier(&host, 0);
    host.attachInstrument(inst);
    host.init();
    Buffers b(frames);
    b.bind();
    // No render entry runs in this benchmark, so the buffers are wrapped and the frame counts set
    // by hand, once and outside the timed loop. The timed part is then processAudio alone.
    host.getHostInputArray()->getBlock(0)->wrapBuffers(b.in, frames);
    host.getHostInputArray()->setFrames(frames);
    host.getHostOutputArray()->getBlock(0)->wrapBuffers(b.out, frames);
    host.getHostOutputArray()->setFrames(frames);
    for (auto _ : state) {
        inst->processAudio();
        benchmark::DoNotOptimize(b.ol[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

static void BM_RenderThroughInterface(benchmark::State& state)
{
    renderThroughInterface(state, 0);
}

static void BM_RenderThroughInterfaceConverting(benchmark::State& state)
{
    renderThroughInterface(state, 48000);
}

BENCHMARK(BM_RenderDirectInstrument)->Arg(32)->Arg(128)->Arg(1024);
BENCHMARK(BM_RenderThroughInterface)->Arg(32)->Arg(128)->Arg(1024);
BENCHMARK(BM_RenderThroughInterfaceConverting)->Arg(32)->Arg(128)->Arg(1024);
