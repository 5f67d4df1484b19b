// The tempo-sync codec and service: composing and parsing a "/__BPM" bundle,
// and one tick of a started service with nothing to send or receive.
#include "gp/src/Common/Registry_GP.h"
#include "osc/OSCClient_OSC.h"
#include "osc/OSCMessage_OSC.h"
#include "osc/OSCPacket_OSC.h"
#include "osc/TOSCPortManager_OSC.h"
#include "osc/TUDPSocket_OSC.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The client works directly in the caller's buffer. The returned length is what the parse
// benchmark later passes to TPacket together with that same buffer.
unsigned long composeBpm(char* buffer, unsigned long size, float bpm)
{
    OSC::TClient client(buffer, size);
    client.initBundle(12345);
    client.openMessage("/__BPM", 1);
    client.appendFloat(bpm);
    client.closeMessage();
    return client.getLength();
}

void BM_OSCComposeBundle(benchmark::State& state)
{
    char buffer[256];
    float bpm = 120.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(composeBpm(buffer, sizeof buffer, bpm));
        // Gives each pass a new float argument. Neighbouring floats near 120 lie about 0.000008
        // apart, so a step of 0.001 is not rounded away.
        bpm += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OSCComposeBundle);

void BM_OSCParseBundle(benchmark::State& state)
{
    char buffer[256];
    // Composed once ahead of the loop, so only parsing is timed. Packet and message are made anew
    // in each pass, so no pass depends on how far an earlier one read.
    const unsigned long length = composeBpm(buffer, sizeof buffer, 120.0f);
    for (auto _ : state) {
        OSC::TPacket packet(nullptr, buffer, length, TUDPAddress());
        OSC::TMessage message;
        packet.getNextMessage(message);
        benchmark::DoNotOptimize(message.getArgs().readFloat());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OSCParseBundle);

void BM_OSCIdleTick(benchmark::State& state)
{
    QZ::GP::Registry::init("QZ Korvane", "korvane-bench-osc");
    {
        // The inner block destroys the manager before Registry::deInit runs.
        TOSCPortManager manager;
        manager.setPort(0); // any free port
        manager.start();
        manager.setActive(true);
        for (auto _ : state)
            manager.tick(128, 48000.0);
    }
    QZ::GP::Registry::deInit();
}
BENCHMARK(BM_OSCIdleTick);

} // namespace
