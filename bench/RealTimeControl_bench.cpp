// Real-time control: the hub's dispatch of one MIDI controller event, from
// the hub's entry to the parameter, with 1 and with 32 learned assignments
// (each on its own controller; the event moves one of them).
#include "tests/korvane/EngineFixture.h"

#include "src/database/ABMidiEvent_AUDIO.h"
#include "src/database/RealTimeControlDB_DB.h"

#include <benchmark/benchmark.h>

namespace {

using namespace korvane_test;
using namespace QZ::VANE;

// A real Database (with the product's real-time control) holding
// `assignments` gain stages, the gain of stage n learned on controller n.
class BenchControl {
public:
    explicit BenchControl(int assignments) : m_aAudioClass(m_aLog)
    {
        m_aAudioClass.m_pDatabase = &m_aDatabase;
        m_aDatabase.setIInstrument(&m_aAudioClass);
        m_aDatabase.init();
        DB::RemoteControlDatabase& remote = control().getRemoteControlDB();
        for (int n = 0; n < assignments; ++n) {
            auto* stage = new GainStageComponent();
            insertIntoRack(m_aDatabase, stage);
            remote.setRemoteControl(static_cast<GainStageAU*>(stage->getAudio())->m_pGain,
                                    DB::RealFingerprint{0x00000201u | static_cast<uint32_t>(n) << 16});
        }
    }
    ~BenchControl()
    {
        m_aDatabase.deInit();
        m_aDatabase.setIInstrument(nullptr);
    }
    DB::RealTimeControlDB& control() { return *m_aDatabase.getRealTimeControlDB(); }

private:
    CallLog m_aLog;
    FakeAudioClass m_aAudioClass;
    DB::Database m_aDatabase;
};

void BM_HubDispatchOfAControlChange(benchmark::State& state)
{
    BenchControl bench(static_cast<int>(state.range(0)));
    QZ::AB::Event host(QZ::AB::eEventMidi);
    host.data[0] = 0xB0; // control change, channel 1
    host.data[1] = 0;    // controller 0: the first assignment
    AUDIO::ABMidiEvent event;
    uint8_t value = 0;
    for (auto _ : state) {
        host.data[2] = value;
        value = static_cast<uint8_t>((value + 1) & 0x7F);
        event.setEvent(host);
        bench.control().doEvent(event);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HubDispatchOfAControlChange)->Arg(1)->Arg(32);

} // namespace
