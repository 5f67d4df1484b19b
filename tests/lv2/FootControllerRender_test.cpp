// The audio-signal foot controller from outside: korvane-render with the
// controller chosen in the preferences, a guitar on one input and the
// controller's tone (or none) on the other, and a state (made in process by
// korvane-tool-state) that assigns one of the controller's switches. The renders run at a low rate:
// the search's timing counts control periods, so seconds cost little.
#include "support/TestSupport.h"
#include "ToolStateKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace FootControllerRender_test {

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 11025;

// The power of one frequency in a stretch of one channel (Goertzel).
double powerAt(const std::vector<float>& interleaved, int channel, size_t from, size_t to, double hz)
{
    const double k = 2.0 * std::cos(2.0 * std::numbers::pi * hz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = interleaved[2 * i + size_t(channel)] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(to - from);
}

// Renders in.wav with the audio-signal controller chosen (preference
// "Stompdesk2" 0) and its decoder and search switched on; options go first,
// preferences are further lines of the preferences file.
std::vector<float> render(const fs::path& folder, const std::vector<float>& input, const std::string& options = "",
                          const std::string& preferences = "")
{
    const fs::path config = folder / "config";
    fs::create_directories(config / "com.quazar.Korvane2");
    std::ofstream(config / "com.quazar.Korvane2" / "preferences.txt") << "i\tStompdesk2\t0\n" << preferences;
    EXPECT_TRUE(lv2_test::writeWav(folder / "in.wav", input, 2, kRate));
    const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' LV2_PATH='" + KORVANE_LV2_PATH + "' '" +
                                KORVANE_RENDER + "' " + options + " --set 'Audio In Stompdesk On/Off=1' --set 'Audio In Auto Select " +
                                "Channels=1' '" + (folder / "in.wav").string() + "' '" +
                                (folder / "out.wav").string() + "' 2>'" + (folder / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << std::ifstream(folder / "err.txt").rdbuf();
    int channels = 0;
    std::vector<float> out = lv2_test::readWav(folder / "out.wav", channels);
    EXPECT_EQ(channels, 2);
    return out;
}

// Seconds of a guitar (440 Hz) on the left and, on the right, the controller
// tone (pilot 116 Hz, pedal at 232 Hz; switch 2 at 16 times the pilot while
// held, over the stretches of presses, in seconds) or another instrument
// (660 Hz).
std::vector<float> take(double seconds, bool tone, const std::vector<std::pair<double, double>>& presses = {})
{
    std::vector<float> s(2 * size_t(seconds * kRate));
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const double t = double(i) / kRate;
        s[2 * i] = 0.3f * float(std::sin(2.0 * std::numbers::pi * 440.0 * t));
        const double p = 2.0 * std::numbers::pi * 116.0 * t;
        s[2 * i + 1] = tone ? 0.1f * float(std::sin(p)) + 0.05f * float(std::sin(2.0 * p))
                            : 0.3f * float(std::sin(2.0 * std::numbers::pi * 660.0 * t));
        for (const auto& [pressed, released] : presses)
            if (tone && t >= pressed && t < released)
                s[2 * i + 1] += 0.08f * float(std::sin(16.0 * p));
    }
    return s;
}

} // namespace

TEST(FootControllerRender, TheSearchFindsTheToneAndOnlyTheGuitarRemains)
{
    const fs::path folder = korvane_test::freshFolder("foot-tone");
    const std::vector<float> out = render(folder, take(7.0, true));
    ASSERT_EQ(out.size(), size_t(2 * 7 * kRate));
    const size_t from = 6 * kRate, to = 7 * kRate;
    for (int c = 0; c < 2; ++c) {
        const double guitar = powerAt(out, c, from, to, 440.0);
        EXPECT_GT(guitar, 1e-4) << c;
        EXPECT_LT(powerAt(out, c, from, to, 116.0), guitar * 1e-3) << c;
    }
    // While searching, the output is silent.
    EXPECT_LT(powerAt(out, 0, kRate / 2, kRate, 440.0), 1e-9);
}

TEST(FootControllerRender, WithoutAToneTheSearchGivesUpAndBothChannelsPass)
{
    const fs::path folder = korvane_test::freshFolder("foot-none");
    const std::vector<float> out = render(folder, take(19.0, false));
    ASSERT_EQ(out.size(), size_t(2 * 19 * kRate));
    const size_t from = 18 * kRate, to = 19 * kRate;
    EXPECT_GT(powerAt(out, 0, from, to, 440.0), 100.0 * powerAt(out, 0, from, to, 660.0));
    EXPECT_GT(powerAt(out, 1, from, to, 660.0), 100.0 * powerAt(out, 1, from, to, 440.0));
}

// The state assigns switch 2 to the pedal of a volume pedal that is all the
// way down; the user's controller scheme (a preference of the rendering
// instance) maps the switch to the state's controller. Each press of
// the switch on the controller toggles the pedal: up, the guitar sounds.
TEST(FootControllerRender, AStatesSwitchAssignmentFollowsTheTonesSwitch)
{
    const fs::path folder = korvane_test::freshFolder("foot-switch");
    ::setenv("LV2_PATH", KORVANE_LV2_PATH, 1);
    const fs::path scheme = folder / "scheme.shm";
    const std::string state = lv2_test::toolStateText(folder, "foot-switch", kRate, "'" + scheme.string() + "'");
    ASSERT_FALSE(state.empty());
    std::ofstream(folder / "state.ttl") << state;
    std::string schemeName = lv2_test::textOf(folder / "foot-switch.out");
    ASSERT_FALSE(schemeName.empty());
    schemeName.pop_back(); // the line's end
    const std::string preferences = "s\tAbstractEventMap\t" + schemeName + "\n";
    const std::vector<float> out = render(folder, take(10.0, true, {{5.0, 5.5}, {7.5, 8.0}}),
                                          "--state '" + (folder / "state.ttl").string() + "'", preferences);
    ASSERT_EQ(out.size(), size_t(2 * 10 * kRate));
    const double before = powerAt(out, 0, 4 * kRate, 5 * kRate, 440.0);
    const double up = powerAt(out, 0, 6 * kRate, 7 * kRate, 440.0);
    const double downAgain = powerAt(out, 0, 9 * kRate, 10 * kRate, 440.0);
    EXPECT_GT(up, 1e-4);
    EXPECT_LT(before, up * 1e-4);
    EXPECT_LT(downAgain, up * 1e-4);
}

}  // namespace FootControllerRender_test
