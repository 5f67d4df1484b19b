// A bank compiled by korvane-factory-bank holds the values its description
// gives: each "ID = VALUE" is the parameter's normalised value, the one the
// host control shows after the program change to the preset, whatever the
// parameter's kind (a continuous control, a switch, a choice of cabinet,
// microphone or position). A choice used to take the number as its own
// (0.56 was cabinet 1, not cabinet 14 of 0 to 25).
#include "support/TestSupport.h"
#include "ProgramHostKit.h"
#include "ToolStateKit.h"
#include "platform/hostlib/HostLibLV2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FactoryBankValues_test {

using namespace program_host;
namespace fs = std::filesystem;

namespace {

struct ValueCase {
    const char* control; // the host control's name
    float value;         // the description's value
};

// Every value of the description below, by the host control it reaches.
const ValueCase kCases[] = {
    {"Vezavadez Amp Gain", 0.65f},  {"Vezavadez Amp Vintage", 1.0f}, {"Cabinet&Mic Cabinet", 0.56f},
    {"Cabinet&Mic Mic", 0.75f},     {"Cabinet&Mic Mic Pos", 0.5f},
};

constexpr const char* kBank = "preset Values\n"
                              "component Vezavadez Amp\n"
                              "  Gn = 0.65\n"
                              "  Vn = 1\n"
                              "component Cabinet Head\n"
                              "component Cabinet&Mic\n"
                              "  Cab = 0.56\n"
                              "  Mic = 0.75\n"
                              "  MPos = 0.5\n";

// The state korvane-render saves after the program change to the bank's
// first preset, the bank compiled from the description into a bank folder
// of the test's own.
std::string stateAfterTheProgramChange(const fs::path& folder)
{
    return stateAfterProgramZeroOf(kBank, folder, "Values.bnk");
}

} // namespace

TEST(FactoryBankValues, EveryDescribedValueIsTheHostControlsValueAfterTheProgramChange)
{
    const std::string state = stateAfterTheProgramChange(korvane_test::freshFolder("factory-bank-values"));
    ASSERT_FALSE(state.empty());
    const std::unique_ptr<RenderHost> host = started();
    std::string error;
    ASSERT_TRUE(host->restoreState(state, error)) << error;
    const auto* controls = static_cast<const QZ::HOSTLIB::ControlStateInterface*>(
        lilv_instance_get_extension_data(host->getInstance(), QZ::HOSTLIB::kControlStateURI));
    ASSERT_NE(controls, nullptr);
    for (const ValueCase& c : kCases) {
        const int control = host->findControl(c.control, error);
        ASSERT_GE(control, 0) << error;
        EXPECT_TRUE(host->isControlConnected(size_t(control))) << c.control;
        EXPECT_NEAR(controls->getValue(lilv_instance_get_handle(host->getInstance()), uint32_t(control)), c.value,
                    1e-3)
            << c.control;
    }
}

} // namespace FactoryBankValues_test
