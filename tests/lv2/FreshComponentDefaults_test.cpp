// A host's "reset to default" gives a control the value its parameter has in
// a component the user has just inserted: through lilv, every control's
// Turtle default against the plug-in's own value of the parameter it acts
// on in a rack that holds a freshly inserted component of every type. The
// rack comes from a bank of this test's own, compiled by the factory-bank
// tool (which inserts each component as the editor does) and loaded by
// korvane-render's program change, and from korvane-tool-state for the
// Loop Machine; the saved state is restored here.
#include "support/TestSupport.h"
#include "ProgramHostKit.h"
#include "ToolStateKit.h"

#include "platform/hostlib/HostLibLV2.h"

#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace FreshComponentDefaults_test {

using korvane_render::RenderHost;
using namespace program_host;
namespace fs = std::filesystem;

namespace {

// Every type with host controls, once (the first component of a type in
// the rack takes them). A cabinet takes its controls only under a head, so
// the head stands right above it; Audio In and Audio Out are the rack's own.
constexpr const char* kTypes[] = {
    "Wahwah Pedal", "Talk Wah", "Phaser", "Delay", "Flanger", "Ensemble", "Cabinet Head", "Cabinet&Mic",
    "Tremolo", "Split Mix", "Studio Reverb", "Shelf EQ", "Param EQ", "Spring Reverb", "Vezavadez Amp",
    "Daruz Uvi", "Zedavedo", "Distortion", "Noise Gate", "Rotator", "Volume Pedal", "Graphic EQ", "Limiter",
    "Tube Compressor", "Audio Out", "Audio In", "TapeDeck 1", "Metronome", "Vodoviv", "Zeruz Amp",
    "DidavuRiredud", "Pitch Pedal", "DA Rir", "Treble Booster", "Tuner", "Demon", "Fuzz Ace", "Big Fuzz Psi",
    "Cat", "TransAmp", "MeZone", "AutoFilter", "CrossOver Mix", "Stomp Compressor", "Rado Zev", "DadiZO",
    "Zedo 800", "Envelope", "Input Level", "LFO", "Step Sequencer", "Videdavu", "ProFilter", "Gain Booster",
    "Noise Reduction", "Analog Sequencer", "TapeDeck 2", "Cry Wah",
};

// The name slots reserved for later parameters carry; they act on nothing.
constexpr const char* kReserved = "<reserved>";

// The state korvane-render saves after loading a preset holding one freshly
// inserted component of every type.
std::string stateOfEveryType()
{
    std::string bank = "preset Every type\n";
    for (const char* type : kTypes)
        bank += std::string("component ") + type + "\n";
    return stateAfterProgramZeroOf(bank, korvane_test::freshFolder("fresh-component-defaults"), "Fresh.bnk");
}

// The Loop Machine is a tool of the instance, which a preset leaves alone:
// korvane-tool-state appends one, and sets its Sync and Auto Start Record.
std::string stateOfLoopMachine()
{
    return lv2_test::toolStateText(korvane_test::freshFolder("fresh-loop-machine"), "loop-machine", kRate);
}

constexpr const char* kLoopMachine = "Loop Machine";

struct RackCase {
    const char* name;
    std::string (*state)();
    bool loopMachine; // its controls, or every other one
    std::vector<std::string> setByTheRack;
};

void PrintTo(const RackCase& c, std::ostream* os) { *os << c.name; }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

class FreshComponentDefaults : public ::testing::TestWithParam<RackCase> {};

} // namespace

TEST_P(FreshComponentDefaults, EveryControlsDefaultIsItsParametersValueInAFreshComponent)
{
    const RackCase& rack = GetParam();
    const std::string state = rack.state();
    ASSERT_FALSE(state.empty());
    for (const char* uri : {RenderHost::kStereoURI, RenderHost::kMonoURI}) {
        const std::unique_ptr<RenderHost> host = started(uri);
        std::string error;
        ASSERT_TRUE(host->restoreState(state, error)) << error;
        const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
            lilv_instance_get_extension_data(host->getInstance(), QZ::HOSTLIB::kControlStateURI));
        ASSERT_NE(controls, nullptr);
        LV2_Handle handle = lilv_instance_get_handle(host->getInstance());
        const auto& ports = host->getControls();
        int checked = 0;
        for (size_t i = 0; i < ports.size(); ++i) {
            const std::string& name = ports[i].name;
            if (startsWith(name, kReserved) || startsWith(name, kLoopMachine) != rack.loopMachine ||
                std::find(rack.setByTheRack.begin(), rack.setByTheRack.end(), name) != rack.setByTheRack.end())
                continue;
            // The rack holds the control's type: it acts on a parameter.
            EXPECT_TRUE(host->isControlConnected(i)) << uri << " " << name;
            EXPECT_EQ(ports[i].defaultValue, controls->getValue(handle, uint32_t(i))) << uri << " " << name;
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Racks, FreshComponentDefaults,
    ::testing::Values(RackCase{"EveryType", stateOfEveryType, false, {}},
                      RackCase{"LoopMachine",
                               stateOfLoopMachine,
                               true,
                               {"Loop Machine Sync", "Loop Machine Auto Start Record"}}),
    [](const ::testing::TestParamInfo<RackCase>& info) { return std::string(info.param.name); });

} // namespace FreshComponentDefaults_test
