// The Loop Machine from outside: its host controls in the bundle, and a
// stored state with the machine at the rack's tail (tests/data/loopmachine/
// tail-state.bin, made in process by the product tests) driven through
// lilv: two presses of "Rec/Play/Dub" record a take and play it back over
// silence. The same state with a damaged Loop Machine block is refused.
#include "support/TestSupport.h"
#include "BundleInfo.h"
#include "ToolStateKit.h"
#include "tools/render/RenderHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LoopStation_test {

using korvane_render::RenderHost;

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kBlock = 512;

std::vector<uint8_t> storedState()
{
    std::ifstream in(std::string(std::getenv("KORVANE_TEST_DATA")) + "/loopmachine/tail-state.bin",
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The signal (the same on both inputs) through the host; the left output.
std::vector<float> render(RenderHost& host, const std::vector<float>& signal)
{
    const auto frames = uint32_t(signal.size());
    std::vector<std::vector<float>> out(host.getNumOutputs(), std::vector<float>(frames, 0.0f));
    for (uint32_t done = 0; done < frames; done += kBlock) {
        std::vector<const float*> inputs(host.getNumInputs(), signal.data() + done);
        std::vector<float*> outputs;
        for (auto& c : out)
            outputs.push_back(c.data() + done);
        host.run(inputs.data(), outputs.data(), std::min(kBlock, frames - done));
    }
    return out[0];
}

float peakOf(const std::vector<float>& v, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

class LoopStationLV2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        state = storedState();
        ASSERT_GT(state.size(), 64u);
    }
    void set(const char* name, float value)
    {
        std::string error;
        ASSERT_TRUE(host.setControl(name, value, error)) << error;
    }
    // A press and release of a button, one block each.
    void press(const char* name)
    {
        set(name, 1.0f);
        render(host, std::vector<float>(kBlock));
        set(name, 0.0f);
    }

    RenderHost host;
    std::vector<uint8_t> state;
};

} // namespace

TEST(LoopStationBundle, ItsAutomatableParametersAreHostControls)
{
    const std::string info = lv2_test::lv2infoOfTheBundle();
    ASSERT_FALSE(info.empty());
    for (const char* name : {"Loop Machine Rec/Play/Dub", "Loop Machine Stop/New", "Loop Machine Undo",
                             "Loop Machine Redo", "Loop Machine Record Volume", "Loop Machine Playback Volume",
                             "Loop Machine Sync", "Loop Machine Loop Select"})
        EXPECT_NE(info.find(name), std::string::npos) << name;
    EXPECT_EQ(info.find("Loop Machine Play Lamp"), std::string::npos);
}

TEST_F(LoopStationLV2, TwoPressesRecordATakeAndPlayItBackOverSilence)
{
    ASSERT_EQ(lv2_test::restoreRecord(host, state), LV2_STATE_SUCCESS);
    const std::vector<float> silence(44100, 0.0f);
    EXPECT_LT(peakOf(render(host, silence), 0), 1e-4f) << "nothing recorded yet";
    std::vector<float> take(22016);
    for (size_t i = 0; i < take.size(); ++i)
        take[i] = 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
    press("Loop Machine Rec/Play/Dub");
    render(host, take);
    press("Loop Machine Rec/Play/Dub");
    const std::vector<float> played = render(host, silence);
    EXPECT_GT(peakOf(played, 4096), 0.1f) << "the take plays back over silent input";
}

// The session is saved and closed (the library shuts down) and reopened:
// the recorded loop comes back with the state and plays.
TEST(LoopStationSession, ALoopSavedWithTheStatePlaysAfterTheSessionIsReopened)
{
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    std::string text, error;
    const std::vector<float> silence(44100, 0.0f);
    auto press = [&](RenderHost& host, const char* name) {
        EXPECT_TRUE(host.setControl(name, 1.0f, error)) << error;
        render(host, std::vector<float>(kBlock));
        EXPECT_TRUE(host.setControl(name, 0.0f, error)) << error;
    };
    {
        RenderHost host;
        ASSERT_TRUE(host.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
        host.setFreeWheeling(true);
        ASSERT_EQ(lv2_test::restoreRecord(host, storedState()), LV2_STATE_SUCCESS);
        // The first run after a restore takes the host's controls as seen.
        render(host, std::vector<float>(kBlock));
        std::vector<float> take(22016);
        for (size_t i = 0; i < take.size(); ++i)
            take[i] = 0.25f * float(std::sin(2.0 * M_PI * 220.0 * double(i) / kRate));
        press(host, "Loop Machine Rec/Play/Dub");
        render(host, take);
        press(host, "Loop Machine Rec/Play/Dub");
        ASSERT_GT(peakOf(render(host, silence), 4096), 0.1f);
        ASSERT_TRUE(host.saveState(text, error)) << error;
    }
    RenderHost reopened;
    ASSERT_TRUE(reopened.load(RenderHost::kStereoURI, kRate, 4096, error)) << error;
    reopened.setFreeWheeling(true);
    ASSERT_TRUE(reopened.restoreState(text, error)) << error;
    render(reopened, std::vector<float>(kBlock));
    press(reopened, "Loop Machine Rec/Play/Dub"); // a loop is there: it plays
    EXPECT_GT(peakOf(render(reopened, silence), 4096), 0.1f) << "the loop plays after the session was reopened";
}

TEST_F(LoopStationLV2, AStateWithADamagedLoopMachineBlockIsRefused)
{
    std::vector<uint8_t> damaged = state;
    damaged[damaged.size() - 8] = 7; // the machine's place word
    EXPECT_NE(lv2_test::restoreRecord(host, damaged), LV2_STATE_SUCCESS);
    EXPECT_EQ(lv2_test::restoreRecord(host, state), LV2_STATE_SUCCESS);
}

}  // namespace LoopStation_test
