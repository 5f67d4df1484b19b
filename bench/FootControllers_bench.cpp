// The foot controllers: the tone decoder's cost per sample with decoding on
// (routing and filter bank per sample, the controller-rate step per 128),
// and one polling pass of the hardware layer over the simulated device
// (switches and three pedals, no wait).
#include "src/components/Framework/AudioSystemData_COMP.h"
#include "src/components/ZOVuruzi/ZOVuruziAudioData_COMP.h"
#include "xhl/src/HelperPOSIX_XHL.h"
#include "xhl/src/KV2Control_XHL.h"
#include "xhl/src/Pedal_XHL.h"
#include "xhl/src/SimulatedDevice_XHL.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The input is synthesised before the loop, so the sine calls stay out of the timing. Each
// iteration handles one period of 128 samples and ends with a single control-rate step.
void BM_ToneDecoderPerSample(benchmark::State& state)
{
    constexpr int kPeriod = 128;
    constexpr float kRate = 44100.0f;
    QZ::VANE::COMP::ZOVuruziAudioData data;
    data.setSampleRate(kRate, kPeriod);
    data.m_bActive = true;
    std::vector<float> guitar(kPeriod * 64), tone(kPeriod * 64);
    for (size_t n = 0; n < tone.size(); ++n) {
        const double ph = 2.0 * std::numbers::pi * 116.0 * double(n) / kRate;
        // Partials at 116, 232 and 928 Hz go to the second input channel; the first carries a
        // 429.2 Hz sine.
        tone[n] = 0.1f * float(std::sin(ph)) + 0.05f * float(std::sin(2 * ph)) + 0.05f * float(std::sin(8 * ph));
        guitar[n] = 0.2f * float(std::sin(ph * 3.7));
    }
    size_t pos = 0;
    for (auto _ : state) {
        float* inputs[2] = {guitar.data() + pos, tone.data() + pos};
        QZ::VANE::COMP::AudioSystemData system;
        system.m_ppInputs = inputs;
        system.m_iNumInputChannels = 2;
        data.process(&system, kPeriod, 1);
        data.onControlRate();
        benchmark::DoNotOptimize(data.m_pOutputs[0][0]);
        // Both buffers hold 64 whole periods, so pos stays a multiple of 128: after 8064 it wraps
        // to 0 and a block never reads past sample 8191.
        pos = (pos + kPeriod) % tone.size();
    }
    // Counts samples rather than blocks, so the reported item rate is samples per second.
    state.SetItemsProcessed(state.iterations() * kPeriod);
}
BENCHMARK(BM_ToneDecoderPerSample);

// Overrides nothing, so notifications get the base class's default handling.
struct Silent : QZ::XHL::XHLCallback {};

void BM_PollingPassSimulatedDevice(benchmark::State& state)
{
    auto d = std::make_unique<QZ::XHL::SimulatedDevice>();
    // Ownership moves into kv2 below; this plain pointer keeps the simulated device reachable for
    // feeding input.
    QZ::XHL::SimulatedDevice* device = d.get();
    device->addCandidate("Stompdesk2");
    QZ::XHL::KV2Control kv2(std::move(d));
    kv2.getHelper()->setTiming({1000, 1000, 1000, 0});
    Silent client;
    unsigned long handle = 0;
    kv2.addCallback(&client, handle);
    kv2.init();
    for (int i = 0; i < 3; ++i)
        kv2.getPedal(i)->setThreshold(0.005);
    device->waitForServices(1);
    kv2.getHelper()->terminate(); // the benchmark runs the passes itself
    kv2.setCallbackActive(QZ::XHL::ControllerBase::eSwitches, true);
    kv2.setCallbackActive(QZ::XHL::ControllerBase::ePedals, true);
    unsigned raw = 0;
    for (auto _ : state) {
        device->setPedal(2, raw);
        device->setSwitch(1, (raw & 0x100) != 0);
        // 37 is odd, so raw visits all 4096 values before repeating (4070 is followed by 11). Bit
        // 8 first sets at 259, on the eighth pass, so the switch changes only every several passes
        // while the pedal moves on each.
        raw = (raw + 37) & 0xFFF;
        int completions[QZ::XHL::DeviceBackend::eNumInputs];
        device->service(0, completions);
        kv2.checkSwitches(handle);
        kv2.checkPedals(handle);
        kv2.checkMidiEvents(handle);
    }
}
BENCHMARK(BM_PollingPassSimulatedDevice);

} // namespace
