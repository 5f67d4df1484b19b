// A volume pedal all the way down (pedal 0, lowest volume 0) silences the
// rack; switched off through its host control it fades out and then passes
// the guitar unchanged. The rack comes from korvane-tool-state's
// "foot-switch" record; the host changes the pedal's controls in process
// through lilv and from outside through korvane-render's --set, also to
// values equal to the controls' defaults, which the plug-in takes only as
// changes.
#include "support/TestSupport.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace SwitchedOffPedal_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 11025;
constexpr uint32_t kBlock = 256;
constexpr const char* kOnOff = "Volume Pedal On/Off";

// A 440 Hz guitar stand-in on both channels, interleaved.
std::vector<float> sine(size_t frames)
{
    std::vector<float> s(2 * frames);
    for (size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / kRate));
    return s;
}

// Mean square of one channel over [from, to) frames.
double power(const std::vector<float>& interleaved, int channel, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(interleaved[2 * i + size_t(channel)]) * interleaved[2 * i + size_t(channel)];
    return sum / double(to - from);
}

// Runs the interleaved input through the host block by block.
std::vector<float> play(korvane_render::RenderHost& host, const std::vector<float>& input)
{
    const size_t frames = input.size() / 2;
    std::vector<float> out(input.size());
    std::vector<float> l(kBlock), r(kBlock), ol(kBlock), or_(kBlock);
    const float* in[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), or_.data()};
    for (size_t done = 0; done < frames; done += kBlock) {
        const auto n = uint32_t(std::min<size_t>(kBlock, frames - done));
        for (uint32_t i = 0; i < n; ++i) {
            l[i] = input[2 * (done + i)];
            r[i] = input[2 * (done + i) + 1];
        }
        host.run(in, outs, n);
        for (uint32_t i = 0; i < n; ++i) {
            out[2 * (done + i)] = ol[i];
            out[2 * (done + i) + 1] = or_[i];
        }
    }
    return out;
}

// The foot-switch record (a silent volume pedal) of a fresh folder.
std::vector<uint8_t> silentPedalRecord(const fs::path& folder)
{
    return lv2_test::toolRecord(folder, "foot-switch", "'" + (folder / "scheme.shm").string() + "'");
}

// The largest difference between input and output over the render's second
// half (the switch-off's fade is long over). The rack's fixed input and
// output stages are not bit-exact: far below the signal's 0.3.
float largestDifference(const std::vector<float>& input, const std::vector<float>& out)
{
    float largest = 0.0f;
    for (size_t i = input.size() / 2; i < input.size(); ++i)
        largest = std::max(largest, std::abs(out[i] - input[i]));
    return largest;
}

// A host with the silent pedal's record restored.
class SilentPedal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
        std::string error;
        ASSERT_TRUE(m_host.load(korvane_render::RenderHost::kStereoURI, kRate, kBlock, error)) << error;
        m_host.setFreeWheeling(true);
        const std::vector<uint8_t> record = silentPedalRecord(korvane_test::freshFolder("silent-pedal"));
        ASSERT_FALSE(record.empty());
        ASSERT_EQ(lv2_test::restoreRecord(m_host, record), LV2_STATE_SUCCESS);
    }

    korvane_render::RenderHost m_host;
    const std::vector<float> m_input = sine(size_t(kRate));
};

struct RenderCase {
    const char* name;
    const char* set;
    // Output power over input power in the second half, at least and at most.
    double least;
    double most;
    // Whether the output is the input, sample by sample.
    bool exact;
};

void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << "--set '" << c.set << "'";
}

class SetOnTheSilentPedal : public ::testing::TestWithParam<RenderCase> {};

} // namespace

TEST_F(SilentPedal, ThePedalDownSilencesTheRack)
{
    const std::vector<float> out = play(m_host, m_input);
    EXPECT_LT(power(out, 0, m_input.size() / 4, m_input.size() / 2), 1e-8);
}

// The host control reaches the restored rack's pedal: switched on (as the
// record has it) and then off, the pedal passes the guitar exactly.
TEST_F(SilentPedal, AHostSwitchOffAfterTheRestorePassesTheGuitarExactly)
{
    std::string error;
    ASSERT_TRUE(m_host.setControl(kOnOff, 1.0f, error)) << error;
    const std::vector<float> on = play(m_host, std::vector<float>(m_input.begin(), m_input.begin() + 2 * kBlock));
    EXPECT_LT(power(on, 0, 0, kBlock), 1e-8);
    ASSERT_TRUE(m_host.setControl(kOnOff, 0.0f, error)) << error;
    EXPECT_LT(largestDifference(m_input, play(m_host, m_input)), 1e-4f);
}

// korvane-render with the record's state and one --set whose value is the
// control's default (as the plug-in describes it), not the state's.
TEST_P(SetOnTheSilentPedal, TheRackTakesTheValue)
{
    const fs::path folder = korvane_test::freshFolder(std::string("pedal-render-") + GetParam().name);
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const std::string state =
        lv2_test::toolStateText(folder, "foot-switch", kRate, "'" + (folder / "scheme.shm").string() + "'");
    ASSERT_FALSE(state.empty());
    std::ofstream(folder / "state.ttl") << state;
    const std::vector<float> input = sine(size_t(kRate));
    ASSERT_TRUE(lv2_test::writeWav(folder / "in.wav", input, 2, kRate));
    const std::string command = "LV2_PATH='" + std::string(KORVANE_LV2_PATH) + "' '" + KORVANE_RENDER +
                                "' --state '" + (folder / "state.ttl").string() + "' --set '" + GetParam().set +
                                "' '" + (folder / "in.wav").string() + "' '" + (folder / "out.wav").string() +
                                "' 2>'" + (folder / "err.txt").string() + "'";
    ASSERT_EQ(lv2_test::exitStatusOf(command), 0) << lv2_test::textOf(folder / "err.txt");
    int channels = 0;
    const std::vector<float> out = lv2_test::readWav(folder / "out.wav", channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(out.size(), input.size());
    const size_t frames = input.size() / 2;
    for (int c = 0; c < 2; ++c) {
        const double ratio = power(out, c, frames / 2, frames) / power(input, c, frames / 2, frames);
        EXPECT_GE(ratio, GetParam().least) << c;
        EXPECT_LE(ratio, GetParam().most) << c;
    }
    if (GetParam().exact) {
        EXPECT_LT(largestDifference(input, out), 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Defaults, SetOnTheSilentPedal,
                         ::testing::Values(RenderCase{"SwitchedOff", "Volume Pedal On/Off=0", 0.99, 1.01, true},
                                           RenderCase{"PedalHalfway", "Volume Pedal Pedal=0.5", 1e-5, 0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace SwitchedOffPedal_test
