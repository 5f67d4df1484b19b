// One block of the default rack at 48 kHz through the LV2 boundary (lilv's
// run of the built korvane.so, as a host calls it) against the same render
// called inside the process (the adaptor's render entry), for 32, 128 and
// 1024 frames. The difference is the cost of the boundary: control-port
// scan, atom input, floating-point mode hand-over.
#include "bench/DSPLibraryHandover.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "src/Products/Korvane/Startup_APP.h"
#include "tools/render/RenderHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 48000.0;

struct Signal {
    explicit Signal(size_t n) : l(n, 0.25f), r(n, -0.25f), ol(n), orr(n) {}
    std::vector<float> l, r, ol, orr;
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
};

void BM_RunThroughLV2(benchmark::State& state)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const auto frames = uint32_t(state.range(0));
    korvane_render::RenderHost host;
    std::string error;
    if (!host.load(korvane_render::RenderHost::kStereoURI, kRate, frames, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Signal s(frames);
    for (auto _ : state)
        host.run(s.in, s.out, frames);
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_RenderInProcess(benchmark::State& state)
{
    const auto frames = uint32_t(state.range(0));
    const korvane_bench::DSPLibraryHandover handover;
    if (!__qz_rtas_startup()) {
        state.SkipWithError("start-up failed");
        return;
    }
    {
        std::unique_ptr<QZ::RTAS::NativeRtasProcess> process(
            static_cast<QZ::RTAS::NativeRtasProcess*>(QZ::RTAS::NewQZASPProcess()));
        QZ::HOSTLIB::MidiNode midi;
        QZ::HOSTLIB::HostTransport transport;
        process->m_pMidiNode = &midi;
        process->m_pTransport = &transport;
        const QZ::HOSTLIB::EffectType stereo{0x717A5353, 1, 1, korvane_render::RenderHost::kStereoURI};
        if (!process->effectInit(stereo, kRate)) {
            state.SkipWithError("the instance did not start");
        } else {
            Signal s(frames);
            float* in[2] = {s.l.data(), s.r.data()};
            for (auto _ : state)
                process->renderAudio(in, s.out, int32_t(frames));
            state.SetItemsProcessed(state.iterations() * frames);
        }
    }
    __qz_rtas_shutdown();
}

} // namespace

BENCHMARK(BM_RunThroughLV2)->Arg(32)->Arg(128)->Arg(1024);
BENCHMARK(BM_RenderInProcess)->Arg(32)->Arg(128)->Arg(1024);
