// The host controls of the cabinets and their head, set through lilv on a
// state the plug-in restores: every one that reports itself connected is
// heard. A stored rack can hold a cabinet without a head (the plug-in's own
// factory presets did), which passes its input on whatever its parameters
// say: the controls go to the first cabinet that sounds. The racks come from
// a bank of this test's own, compiled by the factory-bank tool and loaded by
// korvane-render's program change, and from the factory programs.
#include "support/TestSupport.h"
#include "ProgramHostKit.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace CabinetHostControls_test {

using korvane_render::RenderHost;
using namespace program_host;
namespace fs = std::filesystem;

namespace {

// Silent blocks run before the take: the restore's fades and the 50 ms
// ramps of the cabinets end.
constexpr int kSettleBlocks = 20;
constexpr uint32_t kTakeFrames = 16 * kBlock;

// A headless cabinet above a head with two cabinets: the first of the two
// sounds and is the one the cabinet controls must reach.
constexpr const char* kBank = "preset Stray cabinet first\n"
                              "component Cabinet&Mic\n"
                              "component Cabinet Head\n"
                              "component Cabinet&Mic\n"
                              "component Cabinet&Mic\n"
                              "  Cab = 0.2\n";

// A pluck of harmonics over a little noise, on both channels: enough above
// and below the cabinets' corners for every filter change to show.
std::vector<float> take()
{
    std::vector<float> x(kTakeFrames);
    uint32_t noise = 1;
    for (uint32_t i = 0; i < kTakeFrames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = double(i) / kRate;
        double s = 0.0;
        for (int h = 1; h <= 12; ++h)
            s += std::sin(2.0 * M_PI * 110.0 * h * t) / h;
        x[i] = float(0.15 * std::exp(-4.0 * t) * s + 0.02 * (double(noise >> 8) / double(1u << 24) - 0.5));
    }
    return x;
}

// Both outputs of the take, interleaved, through an instance that restored
// the state and took the control's value (none when name is empty);
// connected tells whether the control reported itself connected there.
std::vector<float> renderWith(const std::string& state, const std::string& name = "", float value = 0.0f,
                              bool* connected = nullptr)
{
    const std::unique_ptr<RenderHost> host = started();
    std::string error;
    EXPECT_TRUE(host->restoreState(state, error)) << error;
    if (!name.empty()) {
        const int control = host->findControl(name, error);
        EXPECT_GE(control, 0) << error;
        if (control < 0)
            return {};
        if (connected != nullptr)
            *connected = host->isControlConnected(size_t(control));
        EXPECT_TRUE(host->setControlByIndex(size_t(control), value));
        EXPECT_TRUE(host->insistOnControl(size_t(control)));
    }
    runSilence(*host, kSettleBlocks);
    const std::vector<float> in = take();
    std::vector<float> left(kTakeFrames), right(kTakeFrames), out;
    for (uint32_t at = 0; at < kTakeFrames; at += kBlock) {
        const float* inputs[2] = {in.data() + at, in.data() + at};
        float* outputs[2] = {left.data() + at, right.data() + at};
        host->run(inputs, outputs, kBlock);
    }
    for (uint32_t i = 0; i < kTakeFrames; ++i) {
        out.push_back(left[i]);
        out.push_back(right[i]);
    }
    return out;
}

// The level of what differs between the two renders, relative to the first.
double relativeDifference(const std::vector<float>& base, const std::vector<float>& other)
{
    if (base.size() != other.size() || base.empty())
        return -1.0;
    std::vector<float> difference(base.size());
    for (size_t i = 0; i < base.size(); ++i)
        difference[i] = other[i] - base[i];
    return rms(difference) / rms(base);
}

// A control heard when the output moves by more than -40 dB of itself.
constexpr double kHeard = 0.01;

// The state korvane-render saves after loading program 0 of this test's
// bank.
std::string stateOfOwnBank()
{
    return stateAfterProgramZeroOf(kBank, korvane_test::freshFolder("cabinet-host-controls"), "Cabinets.bnk");
}

struct ControlCase {
    const char* name;
    float value; // other than the rack's own
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name << " = " << c.value; }

class CabinetControls : public ::testing::TestWithParam<ControlCase> {
protected:
    static void SetUpTestSuite()
    {
        s_state = stateOfOwnBank();
        s_base = renderWith(s_state);
    }
    static void TearDownTestSuite()
    {
        s_state.clear();
        s_base.clear();
    }

    static inline std::string s_state;
    static inline std::vector<float> s_base;
};

} // namespace

// The rack plays the take, the same on every render: what moves the output
// below is the control.
TEST(CabinetHostControls, TheRackWithoutAControlSetRendersAlike)
{
    const std::string state = stateOfOwnBank();
    const std::vector<float> base = renderWith(state);
    EXPECT_GT(rms(base), 1e-3);
    EXPECT_LT(relativeDifference(base, renderWith(state)), 1e-6);
}

// Every control of the first cabinet that sounds and of its head is
// connected and moves the output.
TEST_P(CabinetControls, IsConnectedAndHeard)
{
    ASSERT_FALSE(s_state.empty());
    bool connected = false;
    const std::vector<float> out = renderWith(s_state, GetParam().name, GetParam().value, &connected);
    EXPECT_TRUE(connected);
    EXPECT_GT(relativeDifference(s_base, out), kHeard);
}

INSTANTIATE_TEST_SUITE_P(FirstSoundingCabinetAndItsHead, CabinetControls,
                         ::testing::Values(ControlCase{"Cabinet&Mic Volume", 0.2f},
                                           ControlCase{"Cabinet&Mic Pan", 0.0f},
                                           ControlCase{"Cabinet&Mic Air", 1.0f},
                                           ControlCase{"Cabinet&Mic Distance", 1.0f},
                                           ControlCase{"Cabinet&Mic Bass", 1.0f},
                                           ControlCase{"Cabinet&Mic Treble", 0.0f},
                                           ControlCase{"Cabinet&Mic Size", 1.0f},
                                           ControlCase{"Cabinet&Mic Cabinet", 0.4f},
                                           ControlCase{"Cabinet&Mic Phase", 1.0f},
                                           ControlCase{"Cabinet&Mic Mic", 1.0f},
                                           ControlCase{"Cabinet&Mic Mic Pos", 0.5f},
                                           ControlCase{"Cabinet&Mic On/Off", 0.0f},
                                           ControlCase{"Cabinet Head Master Volume", 0.5f},
                                           ControlCase{"Cabinet Head On/Off", 0.0f}));

// After every factory program a cabinet or head control that reports
// itself connected is heard (a lone cabinet always sounds and plays
// undelayed, so its On/Off and Distance are left out).
TEST(CabinetHostControls, AfterEveryFactoryProgramAConnectedCabinetControlIsHeard)
{
    const ControlCase cases[] = {{"Cabinet&Mic Volume", 0.2f},  {"Cabinet&Mic Bass", 1.0f},
                                 {"Cabinet&Mic Treble", 0.0f},  {"Cabinet&Mic Cabinet", 0.4f},
                                 {"Cabinet&Mic Mic Pos", 0.5f}, {"Cabinet Head Master Volume", 0.5f},
                                 {"Cabinet Head On/Off", 0.0f}};
    const std::unique_ptr<RenderHost> host = started();
    int programs = 0;
    for (; host->hasPreset(uint32_t(programs)); ++programs) {
        ASSERT_EQ(programChange(*host, programs), Program::eLoaded) << "program " << programs;
        const std::string state = stateOf(*host);
        std::vector<float> base;
        for (const ControlCase& c : cases) {
            std::string error;
            const int control = host->findControl(c.name, error);
            ASSERT_GE(control, 0) << error;
            if (!host->isControlConnected(size_t(control)))
                continue;
            if (base.empty())
                base = renderWith(state);
            EXPECT_GT(relativeDifference(base, renderWith(state, c.name, c.value)), kHeard)
                << "program " << programs << ": " << c.name << " reports itself connected";
        }
    }
    EXPECT_GT(programs, 0);
}

} // namespace CabinetHostControls_test
