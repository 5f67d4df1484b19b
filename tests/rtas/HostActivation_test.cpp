// The host's activation and freewheeling flag reach the instrument: through
// the LV2 entry points of the host library, the native process and the
// interface, to an instrument that records what it was told.
#include "ab/src/Instrument_AB.h"
#include "platform/hostlib/HostLibLV2.h"
#include "rtas/NativeRtasProcess_RTAS.h"
#include "rtas/Synth_RTAS.h"

#include <gtest/gtest.h>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace HostActivation_test {

using namespace QZ;

namespace {

// Remembers every activation and process mode it is told of.
class RecordingInstrument : public AB::IInstrument {
public:
    explicit RecordingInstrument(AB::InterfaceBase* interface) : IInstrument(interface, 0) {}
    void processAudio() override {}
    void onIOConfigChanged() override {}
    void onIOStateChanged() override {}
    void onSampleRateChanged(uint32_t) override {}
    void onActivate() override { s_log.push_back("activate"); }
    void onProcessModeChanged(AB::eProcessMode mode) override
    {
        s_log.push_back(mode == AB::eProcessOffline ? "offline" : "realtime");
    }

    static std::vector<std::string> s_log;
};

std::vector<std::string> RecordingInstrument::s_log;

// The native process with the recording instrument in place of the
// application's audio class.
class RecordingProcess : public RTAS::NativeRtasProcess {
public:
    bool effectInit(const HOSTLIB::EffectType& type, double) override
    {
        m_type = type;
        m_pSynth = new RTAS::Synth(2, 2);
        m_pSynth->attachInstrument(new RecordingInstrument(m_pSynth));
        return true;
    }
};

HOSTLIB::Process* newRecordingProcess()
{
    return new RecordingProcess;
}

LV2_URID mapNothing(LV2_URID_Map_Handle, const char*)
{
    return 1;
}

} // namespace

TEST(HostActivation, ActivationAndFreewheelingReachTheInstrument)
{
    HOSTLIB::HostLib::setEffectTypes({{0x717A5353, 1, 1, "urn:quazar:korvane2:qzSS"}});
    HOSTLIB::HostLib::setFactory(newRecordingProcess, nullptr, nullptr);
    const LV2_Descriptor* descriptor = HOSTLIB::HostLib::descriptor(0);
    ASSERT_NE(descriptor, nullptr);
    LV2_URID_Map map = {nullptr, mapNothing};
    const LV2_Feature mapFeature = {LV2_URID__map, &map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    RecordingInstrument::s_log.clear();
    LV2_Handle instance = descriptor->instantiate(descriptor, 48000.0, "", features);
    ASSERT_NE(instance, nullptr);

    // Ports: two audio inputs, two outputs, the events, no host controls
    // (the instrument has no parameters), then the freewheeling flag.
    float in[2][16] = {}, out[2][16] = {};
    float freeWheel = 0.0f;
    for (uint32_t c = 0; c < 2; ++c) {
        descriptor->connect_port(instance, c, in[c]);
        descriptor->connect_port(instance, 2 + c, out[c]);
    }
    descriptor->connect_port(instance, 5, &freeWheel);

    descriptor->activate(instance);
    descriptor->run(instance, 16);
    freeWheel = 1.0f;
    descriptor->run(instance, 16);
    descriptor->run(instance, 16); // no change, nothing told
    descriptor->deactivate(instance);
    descriptor->activate(instance);
    freeWheel = 0.0f;
    descriptor->run(instance, 16);
    descriptor->cleanup(instance);

    const std::vector<std::string> expected = {"activate", "offline", "activate", "realtime"};
    EXPECT_EQ(RecordingInstrument::s_log, expected);
}

}  // namespace HostActivation_test
