// The USB foot controller Stompdesk 2 in a host under Xvfb: korvane-uihost
// loads the plug-in with the preference "FootControllerDevice" =
// "simulated", shows the foot-controller form with the tool bar's "Desk"
// switch and presses the simulated device's switches through its FIFO
// (the host's foot:N,1|0 action). The LEDs are seen on the panel and read
// back from the device's LED FIFO: an unassigned switch lights its LED while
// it is held; a switch assigned to a silent volume pedal's pedal toggles the
// pedal with each press (the output sounds, then falls silent) and its LED
// follows the pedal. The panel sits in the left column under the preset
// manager and covers none of the rack. The places of its controls come from
// the built skin. The screenshots are kept in
// <build>/screenshots/foot-stompdesk2-*.png.
#include "editor/PngFile.h"
#include "editor/SkinRect.h"
#include "editor/ToolStateTtl.h"
#include "editor/UiHostRun.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FootInHost_test {

namespace fs = std::filesystem;
using editor_test::at;
using editor_test::buildFolder;
using editor_test::HostLog;
using editor_test::Png;

namespace {

// Places in the editor's window: the tool bar's "Desk" switch and the
// window's height while the foot-controller form is off (the user's
// height). With the form on, the window is at least the rack's minimal
// height plus the panel's height, and the Stompdesk 2 panel (form 400) ends
// at its bottom in the left column, under the preset manager.
constexpr int kDeskX = 639, kDeskY = 41;
constexpr int kUserHeight = 640, kRackMinimalHeight = 400;
constexpr unsigned kStompdeskForm = 400, kAudioSignalForm = 31, kActive = 5;
// The Stompdesk 2 panel's LEDs above switches 1 to 6 and the kick-down.
const std::vector<unsigned> kLeds = {9, 29, 28, 35, 34, 36, 8};

// A panel's place in the window with the form on, and the rectangles of
// its ACTIVE switch and LEDs on the skin form (relative to its top left).
struct PanelPlace {
    explicit PanelPlace(unsigned id = kStompdeskForm, const std::vector<unsigned>& ledIDs = kLeds)
        : formID(id)
    {
        for (unsigned led : ledIDs)
            leds.push_back(editor_test::skinRect(formID, led));
    }
    // The centre of the ACTIVE switch in the window, as "X,Y".
    std::string activeCentre() const
    {
        return std::to_string(active.centreX()) + "," + std::to_string(top + active.centreY());
    }

    unsigned formID;
    editor_test::SkinRect form = editor_test::skinRect(formID, 0);
    editor_test::SkinRect active = editor_test::skinRect(formID, kActive);
    std::vector<editor_test::SkinRect> leds;
    int windowHeight = std::max(kUserHeight, kRackMinimalHeight + form.height());
    int top = windowHeight - form.height();
};

// A lit LED is bright red; an unlit one dark.
bool isLit(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF);
    return r >= 200 && r > g + 60;
}

fs::path shot(const std::string& name, const std::string& panel = "stompdesk2")
{
    fs::create_directories(buildFolder() / "screenshots");
    const fs::path path = buildFolder() / "screenshots" / ("foot-" + panel + "-" + name + ".png");
    fs::remove(path);
    return path;
}

Png readPng(const fs::path& path)
{
    Png png;
    if (!editor_test::readPng(path, png)) {
        ADD_FAILURE() << "no screenshot " << path;
        png = Png{};
    }
    return png;
}

bool litAt(const Png& png, int x, int y) { return x >= 0 && y >= 0 && x < png.width && y < png.height && isLit(png.at(x, y)); }

// The share of the pixels of [left, right) x [top, bottom) that differ
// between two screenshots; 1 when either does not hold the area.
double differingShare(const Png& a, const Png& b, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top || std::min(a.width, b.width) < right || std::min(a.height, b.height) < bottom)
        return 1.0;
    const std::vector<uint32_t> first = a.area(left, top, right, bottom), second = b.area(left, top, right, bottom);
    size_t differing = 0;
    for (size_t i = 0; i < first.size(); ++i)
        differing += first[i] != second[i] ? 1 : 0;
    return double(differing) / double(first.size());
}

// With the form switched on (second shot) the window keeps its width and
// grows by what the panel needs, and the rack beside the left column looks
// as it did (first shot): the panel covers none of it. Checked on the
// rack's band along the column, between the tool bar and the short
// window's bottom edge (which the taller window moves down): its rail and
// the panels' left edges, which nothing else changes (the tuner's display
// further right does).
void expectInLeftColumn(const Png& without, const Png& with, const PanelPlace& place)
{
    constexpr int kRackTop = 70, kRackBottomEdge = 24, kBand = 40;
    EXPECT_EQ(without.height, kUserHeight);
    EXPECT_EQ(with.width, without.width);
    EXPECT_EQ(with.height, place.windowHeight);
    EXPECT_LT(differingShare(without, with, place.form.width(), kRackTop, place.form.width() + kBand,
                             kUserHeight - kRackBottomEdge),
              0.005)
        << "the rack beside the panel is covered";
}

// Which LEDs (1 to 7, 7 the kick-down) a screenshot shows lit: a lit lens
// is bright red around its middle.
std::string litLeds(const Png& png, const PanelPlace& place)
{
    std::string lit;
    for (const editor_test::SkinRect& r : place.leds) {
        bool on = false;
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx)
                on = on || litAt(png, r.centreX() + dx, place.top + r.centreY() + dy);
        lit += on ? '1' : '0';
    }
    return lit;
}

struct FootRun {
    HostLog log;
    std::vector<std::string> ledLines; // what the device's LED FIFO carried
};

// Runs korvane-uihost with the simulated Stompdesk 2 on FIFOs of a folder
// of its own; preferences are further lines of the host's preferences file
// (the controller counts as calibrated).
FootRun runWithStompdesk(const std::string& name, const std::vector<std::string>& script, double seconds,
                         const std::string& options, const std::string& preferences = "")
{
    FootRun run;
    const fs::path folder = korvane_test::freshFolder("foot-in-host-" + name);
    fs::create_directories(folder / "config" / "com.quazar.Korvane2");
    std::ofstream(folder / "config" / "com.quazar.Korvane2" / "preferences.txt")
        << "s\tFootControllerDevice\tsimulated\ni\tDK2Calibrated\t1\n"
        << preferences;
    const fs::path input = folder / "switches", leds = folder / "leds";
    EXPECT_EQ(::mkfifo(input.c_str(), 0600), 0);
    EXPECT_EQ(::mkfifo(leds.c_str(), 0600), 0);
    // Held open across the run: the LED lines wait in the FIFO.
    const int reader = ::open(leds.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0);
    {
        using korvane_test::ScopedEnv;
        const ScopedEnv config("XDG_CONFIG_HOME", (folder / "config").string());
        const ScopedEnv switches("KORVANE_STOMPDESK_FIFO", input.string());
        const ScopedEnv lights("KORVANE_STOMPDESK_LEDS", leds.string());
        run.log = editor_test::runUiHost(script, seconds, options);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; reader >= 0 && (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    if (reader >= 0)
        ::close(reader);
    for (size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        run.ledLines.push_back(text.substr(begin, end - begin));
    return run;
}

bool carries(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The state where Stompdesk 2's switch 4 drives a volume pedal that is all
// the way down, and the preference line naming the controller scheme that
// maps the switch. korvane-tool-state writes the scheme's name to its
// standard output, which the state fixture discards: a wrapper script keeps
// it.
std::pair<fs::path, std::string> assignedSwitchState()
{
    const fs::path folder = fs::temp_directory_path();
    const fs::path scheme = folder / "foot-in-host-scheme.shm", name = folder / "foot-in-host-scheme.txt";
    const fs::path wrapper = folder / "foot-in-host-tool-state";
    std::ofstream(wrapper) << "#!/bin/sh\nexec '"
                           << (buildFolder() / "tools" / "tool-states" / "korvane-tool-state").string()
                           << "' \"$1\" \"$2\" '" << scheme.string() << "' >'" << name.string() << "'\n";
    fs::permissions(wrapper, fs::perms::owner_all);
    const fs::path state = editor_test::toolStateTtl(wrapper, "stompdesk-switch");
    std::string schemeName = editor_test::fileText(name);
    if (!schemeName.empty() && schemeName.back() == '\n')
        schemeName.pop_back();
    return {state, "s\tAbstractEventMap\t" + schemeName + "\n"};
}

class FootInHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        uia_test::XvfbServer& server = uia_test::XvfbServer::shared();
        if (!server.isRunning())
            GTEST_SKIP() << server.getFailure();
    }
};

} // namespace

// The tool bar's "Desk" switch shows the Stompdesk 2 panel in the left
// column, under the preset manager, covering none of the rack. Nothing
// drives switch 3: its LED is lit
// while the switch is held and goes out on release; no other LED lights.
TEST_F(FootInHost, AnUnassignedSwitchLightsItsLedWhileHeld)
{
    const PanelPlace place;
    ASSERT_TRUE(place.form.valid() && place.active.valid());
    const fs::path off = shot("desk-off"), shown = shot("held-before"), held = shot("held"),
                   released = shot("held-released");
    const FootRun run = runWithStompdesk("held",
                                         {at(1.2, "shot:" + off.string()),
                                          at(1.5, "click:" + std::to_string(kDeskX) + "," + std::to_string(kDeskY)),
                                          at(2.3, "shot:" + shown.string()), at(2.5, "foot:3,1"),
                                          at(3.1, "shot:" + held.string()), at(3.3, "foot:3,0"),
                                          at(3.9, "shot:" + released.string())},
                                         4.2, "");
    ASSERT_EQ(run.log.status, 0);
    EXPECT_TRUE(run.log.workBegan(2.5, 3.1)) << "the press";
    EXPECT_TRUE(run.log.workBegan(3.3, 3.9)) << "the release";
    const Png with = readPng(shown);
    expectInLeftColumn(readPng(off), with, place);
    EXPECT_EQ(litLeds(with, place), "0000000");
    EXPECT_EQ(litLeds(readPng(held), place), "0010000");
    EXPECT_EQ(litLeds(readPng(released), place), "0000000");
    EXPECT_TRUE(carries(run.ledLines, "leds 0010000")) << ::testing::PrintToString(run.ledLines);
}

// Switch 4 drives the pedal of a silent volume pedal. Once this instance
// owns the device (its ACTIVE switch), a press and release turns the pedal
// up: the host hears about the write, the output sounds and LED 4 stays lit;
// the next press turns it down again and the LED goes out.
TEST_F(FootInHost, AnAssignedSwitchTogglesItsParameterAndItsLedFollows)
{
    const PanelPlace place;
    ASSERT_TRUE(place.form.valid() && place.active.valid());
    const auto [state, preferences] = assignedSwitchState();
    ASSERT_FALSE(state.empty());
    const fs::path up = shot("assigned-up"), down = shot("assigned-down");
    const FootRun run = runWithStompdesk(
        "assigned",
        {at(1.5, "click:" + std::to_string(kDeskX) + "," + std::to_string(kDeskY)),
         at(2.0, "click:" + place.activeCentre()), at(2.6, "foot:4,1"),
         at(2.8, "foot:4,0"), at(3.6, "shot:" + up.string()), at(4.0, "foot:4,1"), at(4.2, "foot:4,0"),
         at(5.0, "shot:" + down.string())},
        5.3, "--state '" + state.string() + "'", preferences);
    ASSERT_EQ(run.log.status, 0);
    EXPECT_TRUE(run.log.workBegan(2.6, 3.6)) << "the first press";
    EXPECT_TRUE(run.log.workBegan(4.0, 5.0)) << "the second";
    EXPECT_EQ(litLeds(readPng(up), place), "0001000");
    EXPECT_EQ(litLeds(readPng(down), place), "0000000");
    EXPECT_TRUE(carries(run.ledLines, "leds 0001000")) << ::testing::PrintToString(run.ledLines);
    // The pedal's port: written up, then down.
    const editor_test::HostLine* first = run.log.first("write");
    ASSERT_NE(first, nullptr);
    std::vector<double> pedal;
    for (const editor_test::HostLine* write : run.log.all("write"))
        if (write->port == first->port)
            pedal.push_back(write->value);
    EXPECT_EQ(pedal, (std::vector<double>{1.0, 0.0}));
    EXPECT_LT(run.log.level(1.0, 2.5), -90.0) << "the pedal starts all the way down";
    EXPECT_GT(run.log.level(3.1, 3.9), -60.0) << "the first press turns it up";
    EXPECT_LT(run.log.level(4.6, 5.2), -90.0) << "the second turns it down";
}

// With the preference "Stompdesk2" at 0 the "Desk" switch shows the
// audio-signal controller's panel in the same place.
TEST_F(FootInHost, TheAudioSignalControllersPanelSitsInTheLeftColumn)
{
    const PanelPlace place(kAudioSignalForm, {});
    ASSERT_TRUE(place.form.valid());
    const fs::path off = shot("desk-off", "zovuruzi"), shown = shot("shown", "zovuruzi");
    const FootRun run = runWithStompdesk("audio-signal",
                                         {at(1.2, "shot:" + off.string()),
                                          at(1.5, "click:" + std::to_string(kDeskX) + "," + std::to_string(kDeskY)),
                                          at(2.3, "shot:" + shown.string())},
                                         2.6, "", "i\tStompdesk2\t0\n");
    ASSERT_EQ(run.log.status, 0);
    expectInLeftColumn(readPng(off), readPng(shown), place);
}

}  // namespace FootInHost_test
