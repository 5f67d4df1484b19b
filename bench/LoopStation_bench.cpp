// The Loop Machine's buffer function (the audio data's block step with its
// schedule and the engine) per 128-frame block in each mode, and with a
// quantised switch landing inside every other block. The engine's files are
// real temporary files.
#include "src/components/LoopMachine/LoopMachine_COMP.h"
#include "src/components/LoopStation/LoopStationAudioData_COMP.h"

#include "ab/src/TimeInfo_AB.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using D = QZ::VANE::COMP::LoopStationAudioData;
using QZ::VANE::COMP::eLoopStationMode;

constexpr uint32_t kBlock = 128;

struct Station {
    D d;
    float in[2][kBlock];
    float out[2][kBlock];
    long frame = 0;

    Station()
    {
        d.initData();
        d.setSampleRate(44100.0f, int(kBlock));
        d.setRecordVolume(0.5f);
        d.setPlaybackVolume(0.5f);
        d.setRecordPan(0.5f);
    }
    ~Station() { d.deInitData(); }
    void block()
    {
        for (uint32_t i = 0; i < kBlock; ++i)
            in[0][i] = in[1][i] = 0.3f * float(std::sin(double(frame + long(i)) * 0.05));
        frame += long(kBlock);
        const float* inputs[2] = {in[0], in[1]};
        float* outputs[2] = {out[0], out[1]};
        d.onControlRate();
        d.doBuffer(inputs, outputs, kBlock);
    }
    void run(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            block();
            d.getLoopMachine()->waitForWorker();
        }
    }
    void press()
    {
        d.setRecordPlayOverdub(true);
        d.setRecordPlayOverdub(false);
    }
    // A one-second first pass, then the mode asked for.
    void reach(eLoopStationMode mode)
    {
        if (mode == QZ::VANE::COMP::eLoopStop)
            return;
        press();
        run(345);
        if (mode == QZ::VANE::COMP::eLoopRecord)
            return;
        press();
        run(4);
        if (mode == QZ::VANE::COMP::eLoopOverdub) {
            press();
            run(4);
        }
    }
};

void BM_LoopStationMode(benchmark::State& state)
{
    Station s;
    s.reach(static_cast<eLoopStationMode>(state.range(0)));
    for (auto _ : state)
        s.block();
    state.SetItemsProcessed(state.iterations() * kBlock);
}
// 0 stop, 1 play, 2 record, 3 overdub.
BENCHMARK(BM_LoopStationMode)->DenseRange(0, 3);

// Sync with a bar of 192 samples: an overdub that is switched to play lands
// on the bar inside the next block, which is split there; the press after
// it starts the next overdub at a block start.
void BM_LoopStationQuantisedSwitchInsideTheBlock(benchmark::State& state)
{
    Station s;
    s.reach(QZ::VANE::COMP::eLoopOverdub);
    QZ::AB::TimeInfo info;
    info.numerator = 1;
    info.tempo = float(60.0 * 44100.0 / 192.0);
    s.d.onTimeInfoChanged(&info);
    s.d.setSync(true);
    for (auto _ : state) {
        s.press();
        s.block();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_LoopStationQuantisedSwitchInsideTheBlock);

} // namespace
